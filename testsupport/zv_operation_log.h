#pragma once

// The operation log (what the setup menu's Log screen shows) for the
// lifetime of a test: the data logger is set up as the debug console sets it
// up, and finalised at the end. For test programs that link lib/dbgc.

#include "dbgc_DataLogger.h"
#include "hlib_debug.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest {

// The operation log's records whose text holds every one of parts, oldest
// first.
inline std::vector<DBGC::LogRecord> operationLogRecordsWithAll(const std::vector<std::string>& parts)
{
    std::vector<DBGC::LogRecord> found;
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_OPERATION); ++i) {
        DBGC::LogRecord record;
        if (logger.getRecord(DBGC::DBGC_RING_OPERATION, i, record) != 0) {
            continue;
        }
        bool all = true;
        for (const std::string& part : parts) {
            all = all && record.text.find(part) != std::string::npos;
        }
        if (all) {
            found.push_back(record);
        }
    }
    return found;
}

// The texts of the operation log's records that hold part, oldest first.
inline std::vector<std::string> operationLogLinesWith(const std::string& part)
{
    std::vector<std::string> found;
    for (const DBGC::LogRecord& record : operationLogRecordsWithAll({part})) {
        found.push_back(record.text);
    }
    return found;
}

// What the Log screen shows of the operation log's records whose shown text
// holds part, oldest first: a record's text for the user where it has one
// (a failure's line leads there with what failed, the file and the reason),
// without the marks of its names (hlib_userTextShown), else its whole text.
inline std::vector<std::string> operationLogShownWith(const std::string& part)
{
    std::vector<std::string> found;
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    for (std::uint32_t i = 0; i < logger.getCount(DBGC::DBGC_RING_OPERATION); ++i) {
        DBGC::LogRecord record;
        if (logger.getRecord(DBGC::DBGC_RING_OPERATION, i, record) != 0) {
            continue;
        }
        const std::string shown = record.userText.empty() ? record.text : hlib_userTextShown(record.userText);
        if (shown.find(part) != std::string::npos) {
            found.push_back(shown);
        }
    }
    return found;
}

class OperationLog {
public:
    OperationLog() : result(DBGC::DataLogger::instance().initialize(0, 300, 1000)) {}
    ~OperationLog() { (void)DBGC::DataLogger::instance().finalize(); }
    OperationLog(const OperationLog&) = delete;
    OperationLog& operator=(const OperationLog&) = delete;

    std::vector<std::string> linesWith(const std::string& part) const { return operationLogLinesWith(part); }
    std::vector<std::string> shownWith(const std::string& part) const { return operationLogShownWith(part); }
    std::vector<DBGC::LogRecord> recordsWith(const std::vector<std::string>& parts) const
    {
        return operationLogRecordsWithAll(parts);
    }

    // 0 when the log could be set up.
    const HResult result;
};

}  // namespace ZvTest
