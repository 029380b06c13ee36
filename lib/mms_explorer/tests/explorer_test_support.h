/*
 * Gives each test an explorer over real model cores, with its dialogs replaced by prepared
 * answers. SetUp builds the cores over the memory's fields, installs handlers in the global
 * prompts, then creates the explorer and hands it the cores; TearDown takes this apart from the
 * explorer back. A test sets answer, fileAnswer or textAnswer before it acts, and reads asked,
 * offered, messages and dragged afterwards. read and write reach the memory through the same
 * cores, and deliver has those cores process their changes.
 */
#pragma once

// The QZ6 memory with one model per field, as the console GUI system makes
// them, an explorer over them with its data folder in a temporary folder,
// and the explorer's questions answered by the test.

#include "ModelCore.h"
#include "WritePermission.h"
#include "mmsx_ExplorerDialogs.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MMSExplorer.h"
#include "mmsx_MonitoringParameterList.h"
#include "zorvancore_test_support.h"

#include <QApplication>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MmsxTest {

constexpr std::uint32_t kGuiKey = 0x80000000u;

// One QApplication serves the whole test process; it is made on the first call and not deleted.
// argc and argv are static because QApplication refers to them for as long as it lives.
inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "mms_explorer_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = nullptr;
    if (instance == nullptr) {
        // The platform is chosen while QApplication is constructed, so the default must be in the
        // environment before that. A value that is already set wins.
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        instance = new QApplication(argc, argv);
    }
    return *instance;
}

// Counts the writes that reach the model framework's gate (every write
// does), permitting them all.
class WriteCounter : public ModelFramework::IWritePermission {
public:
    WriteCounter() { ModelFramework::setWritePermission(this); }
    // Sets the gate to null whatever is registered at that moment, so the lifetimes of two
    // counters must not overlap.
    ~WriteCounter() override { ModelFramework::setWritePermission(nullptr); }
    bool isPermitted(const char*, const std::uint32_t*, const std::uint32_t*, std::uint32_t, std::uint32_t) override
    {
        ++writes;
        return true;
    }
    void notifyPermissionDenied() override {}
    int writes = 0;
};

// The address dialog's answer: per element a FROM .. TO range (missing
// elements keep the start index); rejected when cancel is set.
struct AddressAnswer {
    std::vector<std::pair<int, int>> ranges;
    bool cancel = false;
    // Grows over the whole test, while offered is cleared at each address dialog and so describes
    // the latest one.
    int asked = 0;
    std::vector<std::pair<int, int>> offered;  // FROM, TO as the dialog opened
};

class ExplorerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)app();
        ASSERT_EQ(memory.result, 0u);
        ASSERT_TRUE(folder.isValid());
        makeCores();
        UI::MonitoringParameterListItem::setSharedHexMode(false);
        UI::ExplorerPrompts& p = UI::explorerPrompts();
        // Takes the place of running a dialog modally, so no test waits for a user. A dialog other
        // than the address dialog counts as rejected.
        p.run = [this](QDialog* dialog) {
            auto* address = qobject_cast<UI::DecideAddressDialog*>(dialog);
            if (address == nullptr) {
                return static_cast<int>(QDialog::Rejected);
            }
            ++answer.asked;
            answer.offered.clear();
            for (int i = 0; i < address->elementCount(); ++i) {
                // Recorded before this element's boxes are changed, so offered keeps the opening
                // values. With ranges {{2, 5}} and three elements, the first is set to 2 .. 5 and
                // the other two are not touched. The boxes are filled even when cancel makes the
                // result Rejected.
                answer.offered.emplace_back(address->fromBox(i)->value(), address->toBox(i)->value());
                if (i < static_cast<int>(answer.ranges.size())) {
                    address->toBox(i)->setValue(answer.ranges[static_cast<std::size_t>(i)].second);
                    address->fromBox(i)->setValue(answer.ranges[static_cast<std::size_t>(i)].first);
                }
            }
            return static_cast<int>(answer.cancel ? QDialog::Rejected : QDialog::Accepted);
        };
        p.fileName = [this](QWidget*, const QString&, const QString&, const QString&, bool) { return fileAnswer; };
        // The text is written even when textAccepted is false, so a cancelled question still
        // carries textAnswer.
        p.text = [this](QWidget*, const QString&, const QString&, QString* text) {
            *text = textAnswer;
            return textAccepted;
        };
        p.message = [this](QWidget*, const QString& title, const QString& text) {
            messages.push_back(title + QLatin1Char('|') + text);
        };
        // Takes over the mime data as a real drag would: the payload is copied out, then the
        // object is deleted.
        p.drag = [this](QWidget*, QMimeData* data) {
            dragged = data->data(QStringLiteral("tamrik/modelnode"));
            delete data;
        };
        // Created after the prompts are in place, so a question asked as early as construction
        // would reach the handlers above.
        explorer = std::make_unique<UI::MMSExplorer>(nullptr, folder.path());
        for (auto& core : cores) {
            ASSERT_EQ(explorer->addModel(core.get()), 0);
        }
    }
    void TearDown() override
    {
        // The explorer goes first because it was given raw pointers to the cores. The prompts are
        // global and their handlers capture this fixture, so they must not outlive it. The shared
        // hex mode would otherwise carry over into the next test.
        explorer.reset();
        cores = {};
        UI::resetExplorerPrompts();
        UI::MonitoringParameterListItem::setSharedHexMode(false);
    }
    void makeCores()
    {
        for (std::uint32_t i = 0; i < 18; ++i) {
            // The task is added once per field, so a test can call makeCores again to rebuild the
            // cores over the same memory. A second call does not hand the new cores to the
            // explorer.
            if (!tasksAdded) {
                ASSERT_EQ(memory.field(i)->addTask(0, kGuiKey, 1, false), 0u) << i;
            }
            cores[i] = std::make_unique<ModelFramework::ModelCore>(memory.field(i), true, nullptr, kGuiKey);
        }
        tasksAdded = true;
    }
    void deliver()
    {
        for (auto& core : cores) {
            // Empty places are skipped, so this also works while a test has released some cores.
            if (core != nullptr) {
                core->processChanges();
            }
        }
    }
    ModelFramework::ModelCore* core(const char* name)
    {
        for (auto& c : cores) {
            if (c != nullptr && std::string(c->getName()) == name) {
                return c.get();
            }
        }
        return nullptr;
    }
    // The memory's own value of an absolute address.
    HVariant read(const char* address)
    {
        const std::string a(address);
        // The model name is the text between the first two slashes: in
        // "/Mixing/InputChannel:0/Label:0" the second slash is at 7, so substr(1, 6) gives
        // "Mixing". Without a second slash, npos makes substr take the rest.
        const std::string model = a.substr(1, a.find('/', 1) - 1);
        ModelFramework::IModelData* data = nullptr;
        ModelFramework::ModelCore* c = core(model.c_str());
        // The length passed counts the terminator. An unknown model or path gives a default
        // HVariant and does not fail the test by itself.
        if (c == nullptr || hlib_failed(c->getModelDataByPath(&data, address, static_cast<unsigned>(a.size() + 1)))) {
            return HVariant();
        }
        // The value is taken out before the reference to the node is given back.
        HVariant v = data->getValue(false, nullptr, nullptr);
        (void)data->release();
        return v;
    }
    HResult write(const char* address, const HVariant& value)
    {
        const std::string a(address);
        const std::string model = a.substr(1, a.find('/', 1) - 1);
        ModelFramework::IModelData* data = nullptr;
        ModelFramework::ModelCore* c = core(model.c_str());
        if (c == nullptr || hlib_failed(c->getModelDataByPath(&data, address, static_cast<unsigned>(a.size() + 1)))) {
            return 0x80000000u;
        }
        const HResult r = data->setValue(value, 0);
        (void)data->release();
        return hlib_failed(r) ? r : 0;  // bit 8 only says that the value changed
    }
    // The model-tree item of a path ("Mixing/InputChannel/Label/Name").
    QTreeWidgetItem* treeItem(const QString& path)
    {
        const QStringList parts = path.split(QLatin1Char('/'));
        UI::ModelParameterList* tree = explorer->modelTree();
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && item == nullptr; ++i) {
            if (tree->topLevelItem(i)->text(0) == parts[0]) {
                item = tree->topLevelItem(i);
            }
        }
        // Goes down one level per part, comparing the exact text of column 0 and taking the first
        // match. A missing part leaves item null, which ends the loop and is returned.
        for (int p = 1; p < parts.size() && item != nullptr; ++p) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount() && next == nullptr; ++i) {
                if (item->child(i)->text(0) == parts[p]) {
                    next = item->child(i);
                }
            }
            item = next;
        }
        return item;
    }
    UI::MonitoringParameterList* list() { return explorer->monitoringList(); }
    QStringList rowAddresses()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            out.push_back(list()->topLevelItem(i)->text(UI::kColAddress));
        }
        return out;
    }
    // Adds a row for a tree path by a double-click (the dialog accepted
    // with every index at 0).
    UI::MonitoringParameterListItem* monitor(const QString& path)
    {
        QTreeWidgetItem* item = treeItem(path);
        EXPECT_NE(item, nullptr) << path.toStdString();
        if (item == nullptr) {
            return nullptr;
        }
        // Ranges left from an earlier step would change the indexes. cancel is not reset here and
        // must be false for the row to be added.
        answer.ranges.clear();
        explorer->modelitemDoubleClicked(item, 0);
        // The new row is taken to be the last one, so a double-click that adds nothing would give
        // an older row.
        return list()->row(list()->topLevelItemCount() - 1);
    }

    // Members are destroyed in reverse order, so the memory must stay above the cores built on its
    // fields, and the cores above the explorer.
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};
    QTemporaryDir folder;
    bool tasksAdded = false;
    std::array<std::unique_ptr<ModelFramework::ModelCore>, 18> cores;
    std::unique_ptr<UI::MMSExplorer> explorer;
    AddressAnswer answer;
    QString fileAnswer;
    QString textAnswer;
    bool textAccepted = true;
    std::vector<QString> messages;
    QByteArray dragged;
};

}  // namespace MmsxTest
