#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// The tool bar's CPU load: the first line of the process statistics file
// ("/proc/stat": "cpu" and the user, nice, system, idle and iowait times,
// then more counters) read once a second; the load of an interval is the
// share of the non-idle time in the sum of those five counters' growth.
// Qt main thread (the tool bar's timer); the parsing functions are pure and
// any thread may call them.
namespace ZORVAN {

struct CpuStatSample {
    bool valid = false;
    // user, nice, system, idle, iowait
    std::array<std::uint64_t, 5> times{};
};

// Parses the first line of the file's bytes (up to the first line break):
// the label "cpu", then at least five unsigned decimal counters, separated
// by any spaces or tabs; every further field must be a counter too. False
// (out invalid) for anything else: another label, too few fields, a field
// that is no number or does not fit 64 bits.
bool parseCpuStatLine(const char* data, std::size_t size, CpuStatSample* out);

// The load in percent (0..100, truncated) between two samples; -1 for no
// load: a sample missing, counters that went backwards, or an interval
// whose counters did not grow at all.
int cpuLoadBetween(const CpuStatSample& previous, const CpuStatSample& next);

class ZorvanCpuLoadSampler {
public:
    static constexpr const char* kDefaultPath = "/proc/stat";
    // The longest first line read.
    static constexpr int kMaxLine = 4096;

    explicit ZorvanCpuLoadSampler(const QString& path = QLatin1String(kDefaultPath));

    // Reads a new sample (an empty one when the file is missing or its line
    // unreadable), answers the load since the previous one (-1 for none),
    // and keeps the new sample as the previous one.
    int sample();
    // The load of the last sample (-1 before the first or for none).
    int lastLoad() const { return m_lastLoad; }
    void reset();
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

private:
    QString m_path;
    CpuStatSample m_previous;
    int m_lastLoad = -1;
};

}  // namespace ZORVAN
