/*
 * Builds a small working console memory for the link tests: it loads the fields, registers them in
 * the field collection, attaches link plug-ins, starts the fields and finally adds the link nodes.
 * Each stage ORs its results into a public member, and the fixtures check that these are 0 before
 * a test begins. Afterwards tests write and read through set(), value(), get() and mix(), and the
 * links respond inside those writes. The mutex, the plug-in manager, the nodes and the fields all
 * belong to the Memory object and depend on each other's lifetime.
 */
#pragma once

#include "ZorvanLinkRegistration.h"
#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanProductInfo.h"
#include "ZorvanStLink.h"
#include "ZorvanStLinkOtherFields.h"

#include "devctrl_MMSMutex.h"
#include "mmsf_FieldCollection.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_os_layer.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace linkstest {

// The linked fields of a model from the checked-in definitions (or, for a
// field given in `texts`, from that definition text), linked the way the
// plug-in manager's build does it with the link registration: the stereo
// link and its companions plus every other link node, in build order.
class Memory {
public:
    // Indices of the fields that get a link plug-in. Field 9 is loaded and started too, but is
    // left without one.
    static constexpr std::uint32_t kLinked[] = {0, 1, 3, 5, 6, 12};

    // Replaces the definition file of the field with this index. If an index is given twice, the
    // later text wins, because the search in the constructor runs to the end of the list.
    struct Text {
        std::uint32_t index;
        const char* text;
    };

    // trigger (not owned) is given to every field: it hears the change
    // notice of each write.
    explicit Memory(std::initializer_list<Text> texts = {}, const char* model = "QZ6",
                    std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6,
                    MMS::IEventFlagTrigger* trigger = nullptr)
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode);
        const std::string dir = zvDescriptorDir(model);
        std::uint32_t withProperty[] = {0, 1, 3, 5, 6, 9, 12};
        for (std::uint32_t index : withProperty) {
            const char* name = m_list.getFieldInfo(index)->name;
            // The loader calls are given lengths that include the terminating zero, while the path
            // lengths in set() and value() leave it out.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            m_fields[index] = std::make_unique<MMS::Field>(trigger, &m_lock);
            const char* text = nullptr;
            for (const Text& t : texts) {
                if (t.index == index) {
                    text = t.text;
                }
            }
            if (text != nullptr) {
                loadResult |= MMS::loadDefinitionText(m_fields[index].get(), name, n, name, n, text,
                                                      static_cast<std::uint32_t>(std::strlen(text) + 1),
                                                      MMS::LOAD_FINISH);
            } else {
                const std::string file = std::string("mms_") + name + ".xml";
                loadResult |= MMS::loadDefinitionFile(m_fields[index].get(), name, n, name, n, dir.c_str(),
                                                      static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                                      static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_FINISH);
            }
        }
        // One entry for each of the 18 slots; fields that weren't loaded stay null in the table.
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < 18; ++i) {
            table[i] = m_fields[i].get();
        }
        // Registration is a call on the class and not on m_list, so keep one Memory alive at a
        // time: a second one would register its own table, and its destructor would clear the
        // registration.
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        // Attaching comes before start() and build(), since build() looks the plug-ins up by index
        // and gives up when one isn't found.
        for (std::uint32_t index : kLinked) {
            attachResult |= manager.attachToField(m_fields[index].get(), index);
        }
        for (std::uint32_t index : withProperty) {
            startResult |= m_fields[index]->start(true);
        }
        buildResult = build();
    }
    ~Memory()
    {
        // The registration goes first so that the collection no longer refers to fields about to
        // be deleted. The fields are then deleted here in the body, while the nodes, the manager
        // and the mutex still exist.
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        for (auto& f : m_fields) {
            f.reset();
        }
    }
    // ctx holds pointers to m_list and m_nodes of this very object, so a copy would point into the
    // original.
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }
    const char* root(std::uint32_t index) { return m_list.getFieldInfo(index)->name; }
    MMSFUNC::FieldCollection* list() { return &m_list; }
    ZORVAN::ZorvanCueStack* cueStack() { return ctx.cueStack; }

    // Indices are listed from the outermost level; levels left out are 0. The list may hold at
    // most five, the size of idx. For example, {2, 0, 0, 1} becomes 2, 0, 0, 1, 0.
    HResult set(std::uint32_t index, const char* path, const HVariant& value,
                std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        return field(index)->setValueByPath(value, root(index), path, static_cast<std::uint32_t>(std::strlen(path)),
                                            idx, 5, 1, false, 0, 0, nullptr);
    }
    HVariant value(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        HVariant v;
        const HResult r = field(index)->getValueByPath(&v, nullptr, root(index), path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, 5, false, 0);
        // A failed read marks the test as failed and names the path, but the test goes on with
        // whatever v holds.
        EXPECT_FALSE(hlib_failed(r)) << path;
        return v;
    }
    std::int32_t get(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        return value(index, path, indices).toInt();
    }
    // Shorthand for field 0. With a value it writes and returns the result code; the overload
    // without a value reads and returns the number.
    HResult mix(const char* path, const HVariant& v, std::initializer_list<std::uint32_t> indices)
    {
        return set(0, path, v, indices);
    }
    std::int32_t mix(const char* path, std::initializer_list<std::uint32_t> indices) { return get(0, path, indices); }

    HResult loadResult = 0;
    HResult attachResult = 0;
    HResult startResult = 0;
    HResult buildResult = 0;

private:
    // What the plug-in manager's build does, with the registration calls.
    HResult build()
    {
        // The context has to be complete before the first zorvanAddLinkNodes() call, which
        // receives it along with everything later in build().
        ctx.fields = &m_list;
        ctx.pairs = manager.getPairTable();
        ctx.owner = &m_nodes;
        ZORVAN::ZorvanMMSLinkPlugin* mixing = manager.findPlugin(0);
        if (mixing == nullptr) {
            return 0x80000000u;
        }
        auto stereo = std::make_unique<ZORVAN::ZorvanStLink>(&m_list, ctx.pairs);
        // The plain pointer stays valid after the move below: moving the unique_ptr, or growing
        // the vector, doesn't move the node itself.
        ctx.stereoLink = stereo.get();
        (void)mixing->addNode(stereo.get());
        m_nodes.push_back(std::move(stereo));
        HResult r = ZORVAN::zorvanAddLinkNodes(ctx, 0, ZORVAN::ZorvanLinkPlace::AfterStereoLink, mixing, field(0));
        (void)mixing->attachNodes();
        // Field 0 is already done because the nodes made here register as observers of its stereo
        // link. For each field the order is nodes before the stereo link, the stereo companion,
        // nodes after it, then attachNodes() once all have been added.
        for (std::uint32_t index : {1u, 6u, 3u, 5u, 12u}) {
            ZORVAN::ZorvanMMSLinkPlugin* plugin = manager.findPlugin(index);
            if (plugin == nullptr || field(index) == nullptr) {
                return 0x80000000u;
            }
            r |= ZORVAN::zorvanAddLinkNodes(ctx, index, ZORVAN::ZorvanLinkPlace::BeforeStereoLink, plugin,
                                            field(index));
            std::unique_ptr<ZORVAN::ZorvanStLinkOtherField> node(
                ZORVAN::createStLinkOtherField(index, &m_list, field(index), ctx.pairs));
            // The factory may return nothing for a field; that field then simply has no stereo
            // companion.
            if (node) {
                (void)ctx.stereoLink->addObserver(node.get());
                (void)plugin->addNode(node.get());
                m_nodes.push_back(std::move(node));
            }
            r |= ZORVAN::zorvanAddLinkNodes(ctx, index, ZORVAN::ZorvanLinkPlace::AfterStereoLink, plugin,
                                            field(index));
            (void)plugin->attachNodes();
            // Cue links start once fields 6 and 3 have their nodes, the first holding the cue
            // switches and the second the cue mode. Moving 6 behind 3 in the list would break
            // this.
            if (index == 3) {
                r |= ZORVAN::zorvanStartCueLinks(ctx);
            }
        }
        return r;
    }

    // Declared first and therefore destroyed last, since each field keeps a pointer to it.
    DeviceControl::MMSMutex m_lock;

public:
    ZORVAN::ZorvanMMSLinkPluginManager manager;  // plug-ins only; the nodes are below
    ZORVAN::ZorvanLinkBuildContext ctx;

private:
    std::vector<std::unique_ptr<ZORVAN::ZorvanMMSPluginNode>> m_nodes;
    // Unloaded slots stay null, so field() returns null for them.
    std::unique_ptr<MMS::Field> m_fields[18];
    MMSFUNC::FieldCollectionForQZ m_list;
};

}  // namespace linkstest
