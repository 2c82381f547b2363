// The Google Benchmark side of the benchmarks that set our call beside a bare
// one: interleaved repetitions, each benchmark's best repetition kept, and
// one ratio line per pair after the table.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Keeps each benchmark's best repetition so that the ratios can follow the
// table; repetitions interleave, so a busy machine slows neither side more.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // szOurs names our side in the ratio lines ("api", "host"); every
    // benchmark times nCallsPerIteration calls per iteration. The table has
    // no colour codes: the ratio lines follow it and would otherwise start
    // with its last reset code.
    RatioReporter(const char* szOurs, int nCallsPerIteration)
        : ConsoleReporter(OO_Tabular), m_szOurs(szOurs), m_nCallsPerIteration(nCallsPerIteration)
    {
    }

    void ReportRuns(const std::vector<Run>& vRuns) override
    {
        for (const Run& run : vRuns) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const double fTime = run.GetAdjustedRealTime() / m_nCallsPerIteration;
            auto [it, bInserted] = m_mTimes.emplace(run.run_name.function_name, fTime);
            if (!bInserted && fTime < it->second)
                it->second = fTime;
        }
        ConsoleReporter::ReportRuns(vRuns);
    }

    // szOurs names the first side when it is not ours.
    void PrintRatio(const std::string& sWhat, int nWidth, const std::string& sOurs, const std::string& sBare,
                    const char* szOurs = nullptr) const
    {
        const auto ours = m_mTimes.find(sOurs);
        const auto bare = m_mTimes.find(sBare);
        if (ours == m_mTimes.end() || bare == m_mTimes.end() || bare->second <= 0)
            return;
        std::printf("%-*s %s %9.1f ns/call  bare %9.1f ns/call  ratio %5.2f\n", nWidth, sWhat.c_str(),
                    szOurs ? szOurs : m_szOurs,
                    ours->second, bare->second, ours->second / bare->second);
    }

private:
    const char* m_szOurs;
    int m_nCallsPerIteration;
    std::map<std::string, double> m_mTimes;
};

// Runs every registered benchmark with nRepetitions interleaved repetitions
// unless the command line says otherwise.
inline void RunInterleaved(int argc, char** argv, int nRepetitions, RatioReporter& reporter)
{
    std::vector<char*> vArgs(argv, argv + argc);
    std::string sRepetitions = "--benchmark_repetitions=" + std::to_string(nRepetitions);
    char szInterleave[] = "--benchmark_enable_random_interleaving=true";
    char szReportAggregates[] = "--benchmark_report_aggregates_only=false";
    vArgs.insert(vArgs.begin() + 1, {sRepetitions.data(), szInterleave, szReportAggregates});
    int nArgs = static_cast<int>(vArgs.size());
    benchmark::Initialize(&nArgs, vArgs.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
