// A sandbox for the file tests: a temporary install folder as the working
// directory, a temporary $XDG_DATA_HOME, and an engine that names the save
// folder. Everything is undone when the sandbox goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/config_seam.h"
#include "core/engine/zerova.h"

namespace file_test {

namespace fs = std::filesystem;

// Copies by length, so zero bytes inside the text are kept; Text() turns the result back into the
// same string.
inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A test-name form of a case's text: letters and digits kept, the rest '_'.
inline std::string CaseName(std::string text, size_t nIndex)
{
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 127 can have.
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    // The index keeps names apart when their texts turn out alike: "a.b" and "a/b" both become
    // "a_b", then "a_b_0" and "a_b_1".
    return text + "_" + std::to_string(nIndex);
}

inline void WriteHostFile(const fs::path& path, const std::string& content)
{
    // Missing parent folders are made first, since ofstream creates the file but no folders.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline void WriteHostFile(const fs::path& path, const std::vector<std::uint8_t>& content)
{
    WriteHostFile(path, Text(content));
}

// Empty when the file cannot be opened; see fs::exists for absence.
inline std::string ReadHostFile(const fs::path& path)
{
    // Binary mode hands the bytes over unchanged. A stream that did not open gives no characters,
    // hence the empty result.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers just the two name keys and gives the caller's default for others, which must not be null
// as it is turned into a std::string.
class NamesConfig : public zR_ConfigSeam {
public:
    NamesConfig(std::string publisher, std::string game) : m_sPublisher(std::move(publisher)), m_sGame(std::move(game)) {}
    std::string GetString(const char* szPath, const char* szDefault) const override
    {
        if (std::string(szPath) == "Zerova.publisherName")
            return m_sPublisher;
        if (std::string(szPath) == "Zerova.gameName")
            return m_sGame;
        return szDefault;
    }
    bool GetStringArray(const char*, std::vector<std::string>&) const override { return false; }

private:
    std::string m_sPublisher;
    std::string m_sGame;
};

// Only the names matter here: no window, no loop.
class NamingEngine : public Zerova {
public:
    explicit NamingEngine(const zR_EngineSeams& seams) : Zerova(seams) {}
    void RunMainLoop() override {}
    void CreateRender() override {}
    void OnReleaseRender() override {}
};

class Sandbox {
public:
    explicit Sandbox(const std::string& publisher = "Pub", const std::string& game = "Game")
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/zerova_files_XXXXXX";
        m_root = mkdtemp(pattern);
        fs::create_directories(Install() / "assets");
        fs::create_directories(DataHome());
        // Remembered before the switch, as the destructor has to return there.
        m_previousDirectory = fs::current_path();
        fs::current_path(Install());
        // Copied into a string, because setenv may invalidate the pointer from getenv. The
        // optional keeps "not set" apart from "set but empty".
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_previousDataHome = previous;
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        // The engine comes last, once the working directory and the data folder it may look at are
        // in place.
        MakeEngine(publisher, game);
    }
    ~Sandbox()
    {
        // The engine goes while its folders and the environment still stand; only then is the rest
        // put back in turn.
        m_pEngine.reset();
        fs::current_path(m_previousDirectory);
        if (m_previousDataHome)
            setenv("XDG_DATA_HOME", m_previousDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The overload with an error code does not throw for file errors; an exception leaving a
        // destructor would end the test program.
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    void MakeEngine(const std::string& publisher, const std::string& game)
    {
        // The old engine was given a plain pointer to the old config, so it must go before the
        // next line replaces that config.
        m_pEngine.reset();
        m_pConfig = std::make_unique<NamesConfig>(publisher, game);
        zR_EngineSeams seams;
        seams.pConfig = m_pConfig.get();
        m_pEngine = std::make_unique<NamingEngine>(seams);
    }
    // After this Engine() is null, and SaveFolder() must not be called until MakeEngine() has run
    // again.
    void DropEngine() { m_pEngine.reset(); }
    Zerova* Engine() const { return m_pEngine.get(); }

    fs::path Root() const { return m_root; }
    fs::path Install() const { return m_root / "install"; }
    fs::path Assets() const { return Install() / "assets"; }
    fs::path DataHome() const { return m_root / "data"; }
    fs::path SaveFolder() const
    {
        // Built from the names the engine reports, not from those passed to MakeEngine.
        return DataHome() / m_pEngine->GetPublisherName() / m_pEngine->GetGameName();
    }

private:
    fs::path m_root;
    fs::path m_previousDirectory;
    std::optional<std::string> m_previousDataHome;
    // Declared before the engine so that it is destroyed after it.
    std::unique_ptr<NamesConfig> m_pConfig;
    std::unique_ptr<NamingEngine> m_pEngine;
};

// Sets an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* szName, const std::string& value) : m_sName(szName)
    {
        // The old value is saved before it is overwritten. Two of these on one variable must end
        // in reverse order, or the wrong value is restored.
        if (const char* previous = std::getenv(szName))
            m_previous = previous;
        setenv(szName, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_previous)
            setenv(m_sName.c_str(), m_previous->c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }

private:
    std::string m_sName;
    std::optional<std::string> m_previous;
};

// Collects what is written to stderr while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        // Text already buffered belongs to the old target and must leave before the switch.
        std::fflush(stderr);
        m_pFile = std::tmpfile();
        m_nSaved = dup(2);
        // The switch is made on the descriptor, so direct writes to 2 are caught as well as those
        // through stdio.
        dup2(fileno(m_pFile), 2);
    }
    ~StderrCapture() { Stop(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture: later output goes to the real stderr, and a second call returns the same
    // text.
    std::string Text()
    {
        Stop();
        return m_sText;
    }

private:
    void Stop()
    {
        // m_nSaved also tells whether the capture still runs, so the destructor does nothing after
        // Text() and the file is not closed twice.
        if (m_nSaved < 0)
            return;
        // Must come before the descriptor is put back, or buffered text would miss the file.
        std::fflush(stderr);
        dup2(m_nSaved, 2);
        close(m_nSaved);
        m_nSaved = -1;
        // The descriptors share one file position, which the captured writes left at the end;
        // reading has to start from the front.
        std::rewind(m_pFile);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_pFile)) > 0)
            m_sText.append(buffer, n);
        std::fclose(m_pFile);
    }

    std::FILE* m_pFile = nullptr;
    int m_nSaved = -1;
    std::string m_sText;
};

} // namespace file_test
