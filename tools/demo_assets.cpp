// demo_assets: makes the binary assets of a game from a text manifest, so a
// game's repository holds no pictures, sounds, fonts or videos of its own.
//
//   demo_assets MANIFEST OUTPUT_FOLDER [FONT_FOLDER]
//
// Each entry starts at the beginning of a line; the lines indented below a
// picture or video entry draw on it, in order. '#' starts a comment. Paths
// are below the output folder and take no extension: the entry adds it.
//
//   png  PATH W H            a PNG picture (RGBA), transparent until drawn on
//   jpg  PATH W H            a baseline JPEG picture (its alpha is dropped)
//   ogg  PATH SECONDS HZ [LEVEL [RIGHT_HZ]]   an Ogg Vorbis tone, stereo when RIGHT_HZ is given
//   ogv  PATH W H FPS FRAMES [alpha]          an Ogg Theora clip, ".ogg" as the engine reads it (and its ".zalpha")
//   font PATH REGULAR.ttf [BOLD.ttf]          a scrambled ".zrfnt" (and "_b"), from FONT_FOLDER
//   copy PATH SOURCE                          a file copied as it is (relative to the manifest)
//   anm  PATH SOURCE.xml                      a complex animation's XML (relative to the manifest) as ".anm"
//   prst PATH SOURCE.xml                      a curve-driven particle system's XML as ".prst"
//
// Drawing, in picture coordinates, colours as RRGGBB or RRGGBBAA:
//
//   fill C               every pixel
//   vgradient TOP BOTTOM a vertical blend over the whole picture
//   rect X Y W H C       a filled rectangle
//   border WIDTH C       a frame along the edges
//   disc X Y R C         a filled circle with a soft edge
//   ring X Y R WIDTH C   a circle's outline
//   line X0 Y0 X1 Y1 WIDTH C
//   checker SIZE C1 C2   a chequer board over the whole picture
//   glyph X Y SIZE C TEXT   block letters A-Z, 0-9 and a few signs, SIZE pixels a cell
//   mode over|replace    how later drawing meets the picture: "over" (the
//                        start) blends on top; "replace" writes the colour
//                        and its alpha, so a transparent shape cuts a hole
//
// A video's drawing is its first frame; every later frame moves the drawing
// "move DX DY" pixels a frame (whole picture, wrapping) and, with "alpha",
// its transparency is a disc that grows over the clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scene/text/font_scramble.h"
#include "tools/binary_forms.h"
#include "tools/fixtures/image_writer.h"
#include "tools/fixtures/video_writer.h"
#include "tools/fixtures/vorbis_writer.h"

namespace fs = std::filesystem;

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

bool ParseColour(const std::string& s, Colour& out)
{
    if (s.size() != 6 && s.size() != 8)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end)
        return false;
    const unsigned long rgba = s.size() == 6 ? (v << 8 | 0xFF) : v;
    out.r = static_cast<float>((rgba >> 24) & 0xFF) / 255.0f;
    out.g = static_cast<float>((rgba >> 16) & 0xFF) / 255.0f;
    out.b = static_cast<float>((rgba >> 8) & 0xFF) / 255.0f;
    out.a = static_cast<float>(rgba & 0xFF) / 255.0f;
    return true;
}

class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(static_cast<std::size_t>(w) * h) {}

    int Width() const { return m_w; }
    int Height() const { return m_h; }

    // Replacing writes alpha as well: the only way to make pixels transparent.
    void SetReplace(bool bReplace) { m_bReplace = bReplace; }

    // Source-over blend (or, replacing, a mix towards the colour, alpha
    // included) with a coverage of 0..1.
    void Blend(int x, int y, const Colour& c, float coverage = 1.0f)
    {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h || coverage <= 0.0f)
            return;
        Colour& d = m_px[static_cast<std::size_t>(y) * m_w + x];
        if (m_bReplace) {
            const float k = std::min(coverage, 1.0f);
            d = Colour{d.r + (c.r - d.r) * k, d.g + (c.g - d.g) * k, d.b + (c.b - d.b) * k, d.a + (c.a - d.a) * k};
            return;
        }
        const float a = c.a * std::min(coverage, 1.0f);
        const float outA = a + d.a * (1.0f - a);
        if (outA <= 0.0f) {
            d = Colour();
            return;
        }
        d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
        d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
        d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
        d.a = outA;
    }

    void Rect(int x0, int y0, int w, int h, const Colour& c)
    {
        for (int y = std::max(0, y0); y < std::min(m_h, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(m_w, x0 + w); ++x)
                Blend(x, y, c);
    }

    // Coverage from the distance to the shape's edge, one pixel of softness.
    template <typename Distance>
    void Shape(int x0, int y0, int x1, int y1, const Colour& c, Distance distance)
    {
        for (int y = std::max(0, y0); y <= std::min(m_h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(m_w - 1, x1); ++x)
                Blend(x, y, c, 0.5f - distance(x + 0.5f, y + 0.5f));
    }

    void Disc(float cx, float cy, float r, const Colour& c)
    {
        Shape(static_cast<int>(cx - r - 1), static_cast<int>(cy - r - 1), static_cast<int>(cx + r + 1),
              static_cast<int>(cy + r + 1), c, [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
    }

    void Ring(float cx, float cy, float r, float width, const Colour& c)
    {
        Shape(static_cast<int>(cx - r - width), static_cast<int>(cy - r - width), static_cast<int>(cx + r + width),
              static_cast<int>(cy + r + width), c,
              [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; });
    }

    void Line(float ax, float ay, float bx, float by, float width, const Colour& c)
    {
        const float dx = bx - ax, dy = by - ay;
        const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
        const float pad = width + 1;
        Shape(static_cast<int>(std::min(ax, bx) - pad), static_cast<int>(std::min(ay, by) - pad),
              static_cast<int>(std::max(ax, bx) + pad), static_cast<int>(std::max(ay, by) + pad), c,
              [&](float x, float y) {
                  const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f);
                  return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - width / 2;
              });
    }

    Colour& At(int x, int y) { return m_px[static_cast<std::size_t>(y) * m_w + x]; }
    const Colour& At(int x, int y) const { return m_px[static_cast<std::size_t>(y) * m_w + x]; }

    zR_FixtureImage ToImage() const
    {
        zR_FixtureImage image;
        image.nWidth = m_w;
        image.nHeight = m_h;
        image.vRgba.resize(m_px.size() * 4);
        const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        for (std::size_t i = 0; i < m_px.size(); ++i) {
            image.vRgba[i * 4 + 0] = byte(m_px[i].r);
            image.vRgba[i * 4 + 1] = byte(m_px[i].g);
            image.vRgba[i * 4 + 2] = byte(m_px[i].b);
            image.vRgba[i * 4 + 3] = byte(m_px[i].a);
        }
        return image;
    }

private:
    int m_w;
    int m_h;
    std::vector<Colour> m_px;
    bool m_bReplace = false;
};

// Five rows of a 3 x 5 cell grid per sign, '#' set.
const std::map<char, const char*>& Glyphs()
{
    static const std::map<char, const char*> s_glyphs = {
        {'A', "###" "#.#" "###" "#.#" "#.#"}, {'B', "##." "#.#" "##." "#.#" "##."},
        {'C', "###" "#.." "#.." "#.." "###"}, {'D', "##." "#.#" "#.#" "#.#" "##."},
        {'E', "###" "#.." "##." "#.." "###"}, {'F', "###" "#.." "##." "#.." "#.."},
        {'G', "###" "#.." "#.#" "#.#" "###"}, {'H', "#.#" "#.#" "###" "#.#" "#.#"},
        {'I', "###" ".#." ".#." ".#." "###"}, {'J', "..#" "..#" "..#" "#.#" "###"},
        {'K', "#.#" "#.#" "##." "#.#" "#.#"}, {'L', "#.." "#.." "#.." "#.." "###"},
        {'M', "#.#" "###" "###" "#.#" "#.#"}, {'N', "##." "#.#" "#.#" "#.#" "#.#"},
        {'O', "###" "#.#" "#.#" "#.#" "###"}, {'P', "###" "#.#" "###" "#.." "#.."},
        {'Q', "###" "#.#" "#.#" "###" "..#"}, {'R', "###" "#.#" "##." "#.#" "#.#"},
        {'S', "###" "#.." "###" "..#" "###"}, {'T', "###" ".#." ".#." ".#." ".#."},
        {'U', "#.#" "#.#" "#.#" "#.#" "###"}, {'V', "#.#" "#.#" "#.#" "#.#" ".#."},
        {'W', "#.#" "#.#" "###" "###" "#.#"}, {'X', "#.#" "#.#" ".#." "#.#" "#.#"},
        {'Y', "#.#" "#.#" ".#." ".#." ".#."}, {'Z', "###" "..#" ".#." "#.." "###"},
        {'0', "###" "#.#" "#.#" "#.#" "###"}, {'1', ".#." "##." ".#." ".#." "###"},
        {'2', "###" "..#" "###" "#.." "###"}, {'3', "###" "..#" "###" "..#" "###"},
        {'4', "#.#" "#.#" "###" "..#" "..#"}, {'5', "###" "#.." "###" "..#" "###"},
        {'6', "###" "#.." "###" "#.#" "###"}, {'7', "###" "..#" "..#" "..#" "..#"},
        {'8', "###" "#.#" "###" "#.#" "###"}, {'9', "###" "#.#" "###" "..#" "###"},
        {'?', "###" "..#" ".##" "..." ".#."}, {'!', ".#." ".#." ".#." "..." ".#."},
        {'+', "..." ".#." "###" ".#." "..."}, {'-', "..." "..." "###" "..." "..."},
        {'<', "..#" ".#." "#.." ".#." "..#"}, {'>', "#.." ".#." "..#" ".#." "#.."},
        {'.', "..." "..." "..." "..." ".#."}, {' ', "..." "..." "..." "..." "..."},
    };
    return s_glyphs;
}

struct Context {
    fs::path manifestFolder;
    fs::path output;
    fs::path fontFolder;
    int nLine = 0;
    int nErrors = 0;
};

void Fail(Context& ctx, const std::string& what)
{
    std::fprintf(stderr, "demo_assets: line %d: %s\n", ctx.nLine, what.c_str());
    ++ctx.nErrors;
}

// One drawing line on the canvas; false when it is not understood.
bool Draw(Canvas& canvas, const std::vector<std::string>& w, std::string& error)
{
    const auto num = [&](std::size_t i) { return i < w.size() ? std::strtof(w[i].c_str(), nullptr) : 0.0f; };
    const auto colour = [&](std::size_t i, Colour& c) {
        if (i < w.size() && ParseColour(w[i], c))
            return true;
        error = "not a colour: " + (i < w.size() ? w[i] : std::string("(missing)"));
        return false;
    };
    const std::string& op = w[0];
    Colour c, c2;
    if (op == "fill" && colour(1, c)) {
        canvas.Rect(0, 0, canvas.Width(), canvas.Height(), c);
    } else if (op == "vgradient" && colour(1, c) && colour(2, c2)) {
        for (int y = 0; y < canvas.Height(); ++y) {
            const float t = canvas.Height() > 1 ? static_cast<float>(y) / (canvas.Height() - 1) : 0.0f;
            const Colour mix{c.r + (c2.r - c.r) * t, c.g + (c2.g - c.g) * t, c.b + (c2.b - c.b) * t,
                             c.a + (c2.a - c.a) * t};
            canvas.Rect(0, y, canvas.Width(), 1, mix);
        }
    } else if (op == "rect" && colour(5, c)) {
        canvas.Rect(static_cast<int>(num(1)), static_cast<int>(num(2)), static_cast<int>(num(3)),
                    static_cast<int>(num(4)), c);
    } else if (op == "border" && colour(2, c)) {
        const int b = static_cast<int>(num(1));
        canvas.Rect(0, 0, canvas.Width(), b, c);
        canvas.Rect(0, canvas.Height() - b, canvas.Width(), b, c);
        canvas.Rect(0, b, b, canvas.Height() - 2 * b, c);
        canvas.Rect(canvas.Width() - b, b, b, canvas.Height() - 2 * b, c);
    } else if (op == "disc" && colour(4, c)) {
        canvas.Disc(num(1), num(2), num(3), c);
    } else if (op == "ring" && colour(5, c)) {
        canvas.Ring(num(1), num(2), num(3), num(4), c);
    } else if (op == "line" && colour(6, c)) {
        canvas.Line(num(1), num(2), num(3), num(4), num(5), c);
    } else if (op == "checker" && colour(2, c) && colour(3, c2)) {
        const int size = std::max(1, static_cast<int>(num(1)));
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                canvas.Blend(x, y, ((x / size + y / size) % 2) ? c2 : c);
    } else if (op == "mode" && w.size() == 2 && (w[1] == "over" || w[1] == "replace")) {
        canvas.SetReplace(w[1] == "replace");
    } else if (op == "glyph" && colour(4, c)) {
        const int size = std::max(1, static_cast<int>(num(3)));
        int x = static_cast<int>(num(1));
        const int y = static_cast<int>(num(2));
        std::string text;
        for (std::size_t i = 5; i < w.size(); ++i)
            text += (i > 5 ? " " : "") + w[i];
        for (char ch : text) {
            const char upper = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
            const auto it = Glyphs().find(upper);
            const char* rows = it != Glyphs().end() ? it->second : Glyphs().at('?');
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 3; ++col)
                    if (rows[r * 3 + col] == '#')
                        canvas.Rect(x + col * size, y + r * size, size, size, c);
            x += 4 * size;
        }
    } else {
        if (error.empty())
            error = "unknown drawing: " + op;
        return false;
    }
    return true;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool WriteBytes(Context& ctx, const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Entries stay inside the output folder.
    const fs::path relative = path.lexically_relative(ctx.output);
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
        Fail(ctx, "a path outside the output folder: " + path.string());
        return false;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out || bytes.empty()) {
        Fail(ctx, "cannot write " + path.string());
        return false;
    }
    return true;
}

bool ReadBytes(const fs::path& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

zR_FixtureYCbCr ToYCbCr(const Colour& c)
{
    const float r = c.r * 255, g = c.g * 255, b = c.b * 255;
    const auto clampByte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    return {clampByte(16 + 0.257f * r + 0.504f * g + 0.098f * b), clampByte(128 - 0.148f * r - 0.291f * g + 0.439f * b),
            clampByte(128 + 0.439f * r - 0.368f * g - 0.071f * b)};
}

// A picture or video entry: its drawing lines follow it.
struct Pending {
    std::vector<std::string> head;
    // Each drawing line with its line number.
    std::vector<std::pair<int, std::vector<std::string>>> drawing;
    int nLine = 0;
};

void MakePicture(Context& ctx, const Pending& p)
{
    const bool bJpeg = p.head[0] == "jpg";
    if (p.head.size() < 4)
        return Fail(ctx, "a picture needs PATH W H");
    const int w = std::atoi(p.head[2].c_str()), h = std::atoi(p.head[3].c_str());
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return Fail(ctx, "picture size out of range");
    Canvas canvas(w, h);
    for (const auto& [nLine, words] : p.drawing) {
        std::string error;
        ctx.nLine = nLine;
        if (!Draw(canvas, words, error))
            Fail(ctx, error);
    }
    ctx.nLine = p.nLine;
    const zR_FixtureImage image = canvas.ToImage();
    const fs::path path = ctx.output / (p.head[1] + (bJpeg ? ".jpg" : ".png"));
    WriteBytes(ctx, path, bJpeg ? zR_ImageWriter::Jpeg(image, zR_FixtureJpeg::Rgb, 90) : zR_ImageWriter::Png(image));
}

void MakeVideo(Context& ctx, const Pending& p)
{
    if (p.head.size() < 6)
        return Fail(ctx, "a video needs PATH W H FPS FRAMES");
    zR_FixtureVideoFormat format;
    format.nPicWidth = std::atoi(p.head[2].c_str());
    format.nPicHeight = std::atoi(p.head[3].c_str());
    format.nFpsNumerator = std::atoi(p.head[4].c_str());
    const int nFrames = std::atoi(p.head[5].c_str());
    const bool bAlpha = p.head.size() > 6 && p.head[6] == "alpha";
    if (format.nPicWidth <= 0 || format.nPicHeight <= 0 || format.nPicWidth > 1024 || format.nPicHeight > 1024 ||
        format.nFpsNumerator <= 0 || nFrames <= 0 || nFrames > 1000)
        return Fail(ctx, "video size, rate or length out of range");
    format.nCodedWidth = (format.nPicWidth + 15) / 16 * 16;
    format.nCodedHeight = (format.nPicHeight + 15) / 16 * 16;
    format.nPixelFormat = 0;

    Canvas first(format.nPicWidth, format.nPicHeight);
    int dx = 0, dy = 0;
    for (const auto& [nLine, words] : p.drawing) {
        ctx.nLine = nLine;
        if (words[0] == "move") {
            dx = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
            dy = words.size() > 2 ? std::atoi(words[2].c_str()) : 0;
            continue;
        }
        std::string error;
        if (!Draw(first, words, error))
            Fail(ctx, error);
    }
    ctx.nLine = p.nLine;

    std::vector<zR_FixtureFrame> vFrames;
    std::vector<std::vector<std::uint8_t>> vAlpha;
    const int cw = format.ChromaWidth(), ch = format.ChromaHeight();
    for (int f = 0; f < nFrames; ++f) {
        zR_FixtureFrame frame;
        frame.vY.assign(static_cast<std::size_t>(format.nCodedWidth) * format.nCodedHeight, 16);
        frame.vCb.assign(static_cast<std::size_t>(cw) * ch, 128);
        frame.vCr.assign(static_cast<std::size_t>(cw) * ch, 128);
        std::vector<std::uint8_t> alpha(frame.vY.size(), 0);
        const float radius = std::hypot(format.nPicWidth, format.nPicHeight) * 0.5f * (f + 1) / nFrames;
        for (int y = 0; y < format.nPicHeight; ++y) {
            for (int x = 0; x < format.nPicWidth; ++x) {
                const int sx = ((x - dx * f) % format.nPicWidth + format.nPicWidth) % format.nPicWidth;
                const int sy = ((y - dy * f) % format.nPicHeight + format.nPicHeight) % format.nPicHeight;
                const zR_FixtureYCbCr yuv = ToYCbCr(first.At(sx, sy));
                frame.vY[static_cast<std::size_t>(y) * format.nCodedWidth + x] = yuv.y;
                if (x % 2 == 0 && y % 2 == 0) {
                    frame.vCb[static_cast<std::size_t>(y / 2) * cw + x / 2] = yuv.cb;
                    frame.vCr[static_cast<std::size_t>(y / 2) * cw + x / 2] = yuv.cr;
                }
                const float d = std::hypot(x - format.nPicWidth / 2.0f, y - format.nPicHeight / 2.0f);
                alpha[static_cast<std::size_t>(y) * format.nCodedWidth + x] =
                    static_cast<std::uint8_t>(std::clamp((radius - d) * 64.0f, 0.0f, 255.0f));
            }
        }
        vFrames.push_back(std::move(frame));
        vAlpha.push_back(std::move(alpha));
    }
    WriteBytes(ctx, ctx.output / (p.head[1] + ".ogg"), zR_VideoWriter::Theora(format, vFrames));
    if (bAlpha)
        WriteBytes(ctx, ctx.output / (p.head[1] + ".zalpha"), zR_VideoWriter::ZAlpha(vAlpha));
}

void MakeSound(Context& ctx, const std::vector<std::string>& w)
{
    if (w.size() < 4)
        return Fail(ctx, "a sound needs PATH SECONDS HZ");
    zR_FixtureTone tone;
    tone.fSeconds = std::strtof(w[2].c_str(), nullptr);
    tone.fFrequency = std::strtof(w[3].c_str(), nullptr);
    if (w.size() > 4)
        tone.fAmplitude = std::strtof(w[4].c_str(), nullptr);
    if (w.size() > 5) {
        tone.nChannels = 2;
        tone.fRightFrequency = std::strtof(w[5].c_str(), nullptr);
    }
    if (tone.fSeconds <= 0 || tone.fSeconds > 60 || tone.fFrequency <= 0)
        return Fail(ctx, "sound length or pitch out of range");
    WriteBytes(ctx, ctx.output / (w[1] + ".ogg"), zR_VorbisWriter::Tone(tone));
}

void MakeFont(Context& ctx, const std::vector<std::string>& w)
{
    if (w.size() < 3)
        return Fail(ctx, "a font needs PATH REGULAR.ttf");
    if (ctx.fontFolder.empty())
        return Fail(ctx, "a font needs the FONT_FOLDER argument");
    const fs::path& folder = ctx.fontFolder;
    const char* suffixes[] = {"", "_b"};
    for (std::size_t i = 2; i < w.size() && i < 4; ++i) {
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(folder / w[i], bytes) || bytes.empty()) {
            Fail(ctx, "cannot read the font " + (folder / w[i]).string());
            continue;
        }
        const std::vector<std::uint8_t> packed = ScrambleFontBytes(bytes.data(), bytes.size());
        WriteBytes(ctx, ctx.output / (w[1] + suffixes[i - 2] + ".zrfnt"), packed);
    }
}

void MakeCopy(Context& ctx, const std::vector<std::string>& w)
{
    if (w.size() < 3)
        return Fail(ctx, "a copy needs PATH SOURCE");
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(ctx.manifestFolder / w[2], bytes))
        return Fail(ctx, "cannot read " + w[2]);
    WriteBytes(ctx, ctx.output / w[1], bytes);
}

// The binary form of an animation or particle system written in XML; the
// engine prefers it to an XML file of the same name.
void MakeBinaryForm(Context& ctx, const std::vector<std::string>& w)
{
    if (w.size() < 3)
        return Fail(ctx, "a binary form needs PATH SOURCE.xml");
    std::vector<std::uint8_t> xml;
    if (!ReadBytes(ctx.manifestFolder / w[2], xml))
        return Fail(ctx, "cannot read " + w[2]);
    const bool bAnm = w[0] == "anm";
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!(bAnm ? ComplexAnimXmlToAnm(xml, bytes, error) : RndXmlToPrst(xml, bytes, error)))
        return Fail(ctx, w[2] + ": " + error);
    WriteBytes(ctx, ctx.output / (w[1] + (bAnm ? ".anm" : ".prst")), bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: demo_assets MANIFEST OUTPUT_FOLDER [FONT_FOLDER]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "demo_assets: cannot read %s\n", argv[1]);
        return 1;
    }
    Context ctx;
    ctx.manifestFolder = fs::path(argv[1]).parent_path();
    ctx.output = argv[2];
    if (argc == 4)
        ctx.fontFolder = argv[3];

    Pending pending;
    const auto flush = [&] {
        if (pending.head.empty())
            return;
        const int nLine = ctx.nLine;
        ctx.nLine = pending.nLine;
        if (pending.head[0] == "ogv")
            MakeVideo(ctx, pending);
        else
            MakePicture(ctx, pending);
        ctx.nLine = nLine;
        pending = Pending();
    };

    std::string line;
    while (std::getline(in, line)) {
        ++ctx.nLine;
        const std::size_t hash = line.find('#');
        // A colour never follows a space directly with '#', so a comment is '#' at a word's start.
        if (hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t'))
            line.erase(hash);
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        const bool bIndented = line[0] == ' ' || line[0] == '\t';
        if (bIndented) {
            if (pending.head.empty())
                Fail(ctx, "a drawing line outside a picture or video");
            else
                pending.drawing.emplace_back(ctx.nLine, w);
            continue;
        }
        flush();
        if (w[0] == "png" || w[0] == "jpg" || w[0] == "ogv") {
            pending.head = w;
            pending.nLine = ctx.nLine;
        } else if (w[0] == "ogg") {
            MakeSound(ctx, w);
        } else if (w[0] == "font") {
            MakeFont(ctx, w);
        } else if (w[0] == "copy") {
            MakeCopy(ctx, w);
        } else if (w[0] == "anm" || w[0] == "prst") {
            MakeBinaryForm(ctx, w);
        } else {
            Fail(ctx, "unknown entry: " + w[0]);
        }
    }
    flush();
    if (ctx.nErrors)
        std::fprintf(stderr, "demo_assets: %d error(s)\n", ctx.nErrors);
    return ctx.nErrors ? 1 : 0;
}
