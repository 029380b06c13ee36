#pragma once

#include "hlib_result.h"

class HVariant;
namespace MMSFUNC {
class MMSAddress;
}

// Effect default rules of the effect racks ("FX", two racks) and the insert
// effects ("InsFX", eight inserts) of the "FX" field. Channel-default rules
// (a channel or the whole memory is initialised) give each rack and insert
// its factory plug-in with that plug-in's defaults; effect-default rules (only
// the effect module is reset) keep the user's plug-in and reset only its
// parameters. The rack or insert number is the element index of level 0.
//
// Selection is per thread and per operation: every thread starts with the
// channel-default rules; a caller that wants the effect-default rules for one
// operation holds a FxDefaultSelection for its duration, which restores the
// channel-default rules afterwards. No selection leaks into another thread
// or into a later operation.
namespace ZORVAN {

class IFxDefaultStrategy {
public:
    virtual ~IFxDefaultStrategy() = default;
    virtual HResult getBypass(HVariant* out, const MMSFUNC::MMSAddress& address) = 0;
    virtual HResult getMixBalance(HVariant* out, const MMSFUNC::MMSAddress& address) = 0;
    virtual HResult getPluginName(HVariant* out, const MMSFUNC::MMSAddress& address) = 0;
    // Always the answer of getPluginName.
    virtual HResult getLibraryName(HVariant* out, const MMSFUNC::MMSAddress& address) = 0;
    // Element index of level 3 = parameter number.
    virtual HResult getParamValue(HVariant* out, const MMSFUNC::MMSAddress& address) = 0;
};

// The inserts' rules have the same five operations.
class IInsFxDefaultStrategy : public IFxDefaultStrategy {};

// The calling thread's current rules.
IFxDefaultStrategy& getFxDefaultStrategy();
IInsFxDefaultStrategy& getInsFxDefaultStrategy();

// Selects the effect-default (true) or channel-default (false) rules of the
// racks, resp. the inserts, for the calling thread; 0. Prefer
// FxDefaultSelection, which restores the channel-default rules.
HResult selectFxDefaultStrategy(bool forEffect);
HResult selectInsFxDefaultStrategy(bool forEffect);

// Selects the rules of both for the calling thread while it lives; restores
// the channel-default rules of both when it ends.
class FxDefaultSelection {
public:
    explicit FxDefaultSelection(bool forEffect);
    ~FxDefaultSelection();
    FxDefaultSelection(const FxDefaultSelection&) = delete;
    FxDefaultSelection& operator=(const FxDefaultSelection&) = delete;
};

// The factory plug-in of a rack (0 "ReverbHall", 1 "MonoDelay") or an insert
// (0, 1 "ReverbStage", 2..7 "StereoDelay"); null beyond.
const char* getFactoryFxPlugin(std::int32_t rack);
const char* getFactoryInsFxPlugin(std::int32_t insert);

}  // namespace ZORVAN
