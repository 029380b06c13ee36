/*
 * Answers what value an effect parameter should take on a reset, under two sets of rules: one
 * starts from fixed factory plug-ins, the other from what the field holds at the moment. Two
 * thread-local pointers, one for the racks and one for the inserts, decide which set a caller
 * gets. A caller selects the rules, fetches the strategy and asks it with an address whose level 0
 * index picks the rack or insert. In both sets parameter defaults come from the plug-in's
 * parameter info, so the sets differ there only in where the plug-in name comes from.
 */
#include "ZorvanFxDefaultStrategy.h"

#include "fxapi_FxParamInfo.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mms_IField.h"

#include <cstring>
#include <string>

namespace ZORVAN {

namespace {


HVariant zfxText(const char* text)
{
    return HVariant(text, static_cast<int>(std::strlen(text) + 1));
}

// The field's own (definition) default of the addressed parameter.
HResult zfxDefinitionDefault(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    MMS::IField* field = address.getField();
    // An address with no field or no levels has no definition to ask; out is left untouched then.
    if (field == nullptr || address.depth() == 0) {
        return 0x80000000u;
    }
    return hlib_failed(field->getDefault(out, address.getRootName(), address.getIds(), address.depth()))
               ? 0x80000000u
               : 0;
}

// Offers the value the address holds now as its default, so a reset that applies it leaves the
// setting as it was.
HResult zfxCurrent(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    return hlib_failed(address.getValue(out)) ? 0x80000000u : 0;
}

// The default of parameter number of the plug-in; ReverbStage's "Density"
// takes 78 where asked.
std::int32_t zfxParamDefault(const char* plugin, std::int32_t number, bool densityRule)
{
    const FXAPI::FxParamInfo* info = FXAPI::getFxParamInfo(plugin, number);
    // A parameter without an info entry gives 0, which may also be a real default, so the caller
    // cannot tell the two apart.
    if (info == nullptr) {
        return 0;
    }
    // The parameter is matched by name, not by number. Only the insert strategies ask for this
    // rule; for a rack the entry's own default counts even with the same plug-in.
    if (densityRule && std::strcmp(plugin, "ReverbStage") == 0 && info->name != nullptr &&
        std::strcmp(info->name, "Density") == 0) {
        return 78;
    }
    return info->defaultValue;
}

// The current plug-in name of the same rack or insert ("FX/Param/PluginName").
std::string zfxCurrentPlugin(const MMSFUNC::MMSAddress& address, const char* path)
{
    // A second address on the same field and root, of which only the level 0 index is copied:
    // asked about any parameter of insert 5, it reads the plug-in name of insert 5.
    MMSFUNC::MMSAddress plugin(address.getField(), address.getRootName(), path);
    HVariant value;
    // The order matters: the index is set only on a bound address, and the value is looked at only
    // after the read succeeded.
    if (!plugin.isBound() || hlib_failed(plugin.setIndex(0, address.getIndex(0))) ||
        hlib_failed(plugin.getValue(&value)) || value.toString() == nullptr) {
        return std::string();
    }
    return value.toString();
}

// Rack rules that ignore the plug-in in use: name and parameters follow from the rack number
// alone, while bypass and balance follow the field's definition.
class FxStrategyForChDefault final : public IFxDefaultStrategy {
public:
    HResult getBypass(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        // Without a field there is no definition to ask, so a fixed value is given and the call
        // still succeeds.
        if (address.getField() == nullptr) {
            *out = HVariant(std::int32_t{0});
            return 0;
        }
        return zfxDefinitionDefault(out, address);
    }
    HResult getMixBalance(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        if (address.getField() == nullptr) {
            *out = HVariant(std::int32_t{100});
            return 0;
        }
        return zfxDefinitionDefault(out, address);
    }
    HResult getPluginName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        const char* plugin = getFactoryFxPlugin(address.getIndex(0));
        *out = zfxText(plugin != nullptr ? plugin : "???");
        return plugin != nullptr ? 0 : 0x80000000u;
    }
    HResult getLibraryName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return getPluginName(out, address);
    }
    HResult getParamValue(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        const char* plugin = getFactoryFxPlugin(address.getIndex(0));
        if (plugin == nullptr) {
            *out = HVariant(std::int32_t{0});
            return 0x80000000u;
        }
        *out = HVariant(zfxParamDefault(plugin, address.getIndex(3), false));
        return 0;
    }
};

// Rack rules that keep the setting: four of the operations hand back the current value, and only
// parameter values are worked out anew.
class FxStrategyForFxDefault final : public IFxDefaultStrategy {
public:
    HResult getBypass(HVariant* out, const MMSFUNC::MMSAddress& address) override { return zfxCurrent(out, address); }
    HResult getMixBalance(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return zfxCurrent(out, address);
    }
    HResult getPluginName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return zfxCurrent(out, address);
    }
    HResult getLibraryName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return zfxCurrent(out, address);
    }
    HResult getParamValue(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        // The name is read on each call, so the defaults follow the plug-in held at that moment.
        // If a plug-in change belongs to the same operation, it has to be in the field first.
        const std::string plugin = zfxCurrentPlugin(address, "FX/Param/PluginName");
        *out = HVariant(zfxParamDefault(plugin.c_str(), address.getIndex(3), false));
        return 0;
    }
};

// The inserts' counterpart of the factory rules. It differs from the racks in a bypass of 1
// without a field, a balance that depends on the plug-in, and the "Density" rule.
class InsFxStrategyForChDefault final : public IInsFxDefaultStrategy {
public:
    HResult getBypass(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        if (address.getField() == nullptr) {
            *out = HVariant(std::int32_t{1});
            return 0;
        }
        return zfxDefinitionDefault(out, address);
    }
    HResult getMixBalance(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        // The balance never comes from the field here: inserts 0 and 1 get 28 because their
        // factory plug-in is "ReverbStage", inserts 2 to 7 get 100.
        const char* plugin = getFactoryInsFxPlugin(address.getIndex(0));
        if (plugin == nullptr) {
            *out = HVariant(std::int32_t{0});
            return 0x80000000u;
        }
        *out = HVariant(std::int32_t{std::strcmp(plugin, "ReverbStage") == 0 ? 28 : 100});
        return 0;
    }
    HResult getPluginName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        const char* plugin = getFactoryInsFxPlugin(address.getIndex(0));
        *out = zfxText(plugin != nullptr ? plugin : "???");
        return plugin != nullptr ? 0 : 0x80000000u;
    }
    HResult getLibraryName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return getPluginName(out, address);
    }
    HResult getParamValue(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        const char* plugin = getFactoryInsFxPlugin(address.getIndex(0));
        if (plugin == nullptr) {
            *out = HVariant(std::int32_t{0});
            return 0x80000000u;
        }
        *out = HVariant(zfxParamDefault(plugin, address.getIndex(3), true));
        return 0;
    }
};

class InsFxStrategyForFxDefault final : public IInsFxDefaultStrategy {
public:
    HResult getBypass(HVariant* out, const MMSFUNC::MMSAddress& address) override { return zfxCurrent(out, address); }
    HResult getMixBalance(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return zfxCurrent(out, address);
    }
    HResult getPluginName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return zfxCurrent(out, address);
    }
    HResult getLibraryName(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        return zfxCurrent(out, address);
    }
    HResult getParamValue(HVariant* out, const MMSFUNC::MMSAddress& address) override
    {
        // The path has to name the inserts' branch; level 0 of the address then counts inserts,
        // not racks.
        const std::string plugin = zfxCurrentPlugin(address, "InsFX/Param/PluginName");
        *out = HVariant(zfxParamDefault(plugin.c_str(), address.getIndex(3), true));
        return 0;
    }
};

// The strategies hold no data, so one object of each can serve several threads at once; only the
// pointers below are per thread.
FxStrategyForChDefault g_zfxChRack;
FxStrategyForFxDefault g_zfxFxRack;
InsFxStrategyForChDefault g_zfxChInsert;
InsFxStrategyForFxDefault g_zfxFxInsert;

// Both point to objects that live as long as the program and are never set to null, so the getters
// dereference them unchecked.
thread_local IFxDefaultStrategy* t_zfxRack = &g_zfxChRack;
thread_local IInsFxDefaultStrategy* t_zfxInsert = &g_zfxChInsert;

}  // namespace

const char* getFactoryFxPlugin(std::int32_t rack)
{
    return rack == 0 ? "ReverbHall" : rack == 1 ? "MonoDelay" : nullptr;
}

const char* getFactoryInsFxPlugin(std::int32_t insert)
{
    // Negative numbers and those from 8 up are turned away first, so the test below need not look
    // at the lower bound again.
    if (insert < 0 || insert > 7) {
        return nullptr;
    }
    return insert <= 1 ? "ReverbStage" : "StereoDelay";
}

// The reference keeps naming the object chosen at the time of the call; a later selection affects
// the next call, not a reference already held.
IFxDefaultStrategy& getFxDefaultStrategy()
{
    return *t_zfxRack;
}

IInsFxDefaultStrategy& getInsFxDefaultStrategy()
{
    return *t_zfxInsert;
}

HResult selectFxDefaultStrategy(bool forEffect)
{
    // The cast gives both branches a common type, as the two classes are related only through the
    // interface.
    t_zfxRack = forEffect ? static_cast<IFxDefaultStrategy*>(&g_zfxFxRack) : &g_zfxChRack;
    return 0;
}

HResult selectInsFxDefaultStrategy(bool forEffect)
{
    t_zfxInsert = forEffect ? static_cast<IInsFxDefaultStrategy*>(&g_zfxFxInsert) : &g_zfxChInsert;
    return 0;
}

FxDefaultSelection::FxDefaultSelection(bool forEffect)
{
    (void)selectFxDefaultStrategy(forEffect);
    (void)selectInsFxDefaultStrategy(forEffect);
}

// Selections do not stack: when an inner one ends, the channel-default rules apply even while an
// outer one for the effect rules still lives.
FxDefaultSelection::~FxDefaultSelection()
{
    (void)selectFxDefaultStrategy(false);
    (void)selectInsFxDefaultStrategy(false);
}

}  // namespace ZORVAN
