/*
 * Turns two successive readings of the aggregate "cpu" line into a load percentage. Each call of
 * sample() reads and parses one line, compares it with the stored reading and then stores the new
 * one, so the result covers the time between the two calls. The first call after construction or
 * reset() gives -1, because the stored reading is still invalid.
 */
#include "ZorvanCpuLoadSampler.h"

#include <QFile>

namespace ZORVAN {

namespace {

bool zclIsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool parseCpuStatLine(const char* data, std::size_t size, CpuStatSample* out)
{
    if (out == nullptr) {
        return false;
    }
    *out = CpuStatSample();
    if (data == nullptr) {
        return false;
    }
    std::size_t end = 0;
    while (end < size && data[end] != '\n') {
        ++end;
    }
    std::size_t i = 0;
    while (i < end && zclIsSpace(data[i])) {
        ++i;
    }
    if (end - i < 3 || data[i] != 'c' || data[i + 1] != 'p' || data[i + 2] != 'u') {
        return false;
    }
    i += 3;
    if (i < end && !zclIsSpace(data[i])) {
        return false;  // "cpu0" and the like are other lines
    }
    CpuStatSample sample;
    std::size_t fields = 0;
    while (true) {
        while (i < end && zclIsSpace(data[i])) {
            ++i;
        }
        if (i >= end) {
            break;
        }
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (i < end && !zclIsSpace(data[i])) {
            const char c = data[i];
            if (c < '0' || c > '9') {
                return false;
            }
            const auto d = static_cast<std::uint64_t>(c - '0');
            // Tested before the multiplication, which could wrap. With 1844674407370955161 read so
            // far, a 5 still fits and gives exactly UINT64_MAX, while a 6 is refused.
            if (value > (UINT64_MAX - d) / 10u) {
                return false;
            }
            value = value * 10u + d;
            ++digits;
            ++i;
        }
        if (digits == 0) {
            return false;
        }
        // Fields after the fifth are checked and counted but not stored.
        if (fields < sample.times.size()) {
            sample.times[fields] = value;
        }
        ++fields;
    }
    if (fields < sample.times.size()) {
        return false;
    }
    sample.valid = true;
    *out = sample;
    return true;
}

int cpuLoadBetween(const CpuStatSample& previous, const CpuStatSample& next)
{
    if (!previous.valid || !next.valid) {
        return -1;
    }
    // Floating point, because the sum of five 64-bit differences could overflow an integer of that
    // size.
    long double total = 0.0L;
    for (std::size_t i = 0; i < next.times.size(); ++i) {
        // Also protects the unsigned subtraction below from wrapping to a huge growth.
        if (next.times[i] < previous.times[i]) {
            return -1;
        }
        total += static_cast<long double>(next.times[i] - previous.times[i]);
    }
    if (total <= 0.0L) {
        return -1;
    }
    // Index 3 is idle; iowait at index 4 counts as load. Growth of 30, 0, 10, 50, 10 totals 100
    // with 50 idle, which gives 50 percent.
    const long double idle = static_cast<long double>(next.times[3] - previous.times[3]);
    const long double load = 100.0L - idle * 100.0L / total;
    if (load <= 0.0L) {
        return 0;
    }
    if (load >= 100.0L) {
        return 100;
    }
    return static_cast<int>(load);
}

ZorvanCpuLoadSampler::ZorvanCpuLoadSampler(const QString& path) : m_path(path) {}

void ZorvanCpuLoadSampler::reset()
{
    m_previous = CpuStatSample();
    m_lastLoad = -1;
}

int ZorvanCpuLoadSampler::sample()
{
    // Stays invalid when the file does not open or the line does not parse, which makes the
    // comparison below answer -1.
    CpuStatSample next;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QByteArray line = file.readLine(kMaxLine);
        (void)parseCpuStatLine(line.constData(), static_cast<std::size_t>(line.size()), &next);
    }
    m_lastLoad = cpuLoadBetween(m_previous, next);
    // An invalid reading is stored too, so one failed read costs two results: this one and the
    // next.
    m_previous = next;
    return m_lastLoad;
}

}  // namespace ZORVAN
