#pragma once

// The warnings raised while a test runs, by identifier, with the text of the
// last one of each: registered with the warning manager for its lifetime.
// For test programs that link the warning manager.

#include "wmsg_WarningManager.h"

#include <map>
#include <string>

namespace ZvTest {

class RaisedWarnings : public WMSG::IWarningMessageCallback {
public:
    RaisedWarnings() { (void)WMSG::WarningManager::getInstance().addCallback(this); }
    ~RaisedWarnings() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    RaisedWarnings(const RaisedWarnings&) = delete;
    RaisedWarnings& operator=(const RaisedWarnings&) = delete;

    HResult onWarning(const char* identifier, int, int, const char* text) override
    {
        const std::string id = identifier != nullptr ? identifier : "";
        ++raised[id];
        texts[id] = text != nullptr ? text : "";
        return 0;
    }
    int count(const char* id) const
    {
        const auto it = raised.find(id != nullptr ? id : "");
        return it == raised.end() ? 0 : it->second;
    }

    std::map<std::string, int> raised;
    std::map<std::string, std::string> texts;
};

}  // namespace ZvTest
