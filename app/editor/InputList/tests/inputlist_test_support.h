#pragma once

// What the input-list tests share: the memory of a console model from the
// source tree registered with the broker, the editor's GUI system built on
// it with the input-list parameter facade installed as its change sink (as
// the editor's start-up installs it) and started by "MMSState" 1, direct
// memory reads and writes by path, a recorder of dataChanged ranges, a
// consent receiver and a catcher of Qt's debug and warning lines.

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListModel.h"
#include "ZorvanInitialValue.h"

#include "frame_test_support.h"

#include <QAbstractItemModel>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <mutex>
#include <string>
#include <vector>

// Readable failures of QString and QVariant values.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.typeName() << "(" << value.toString().toStdString() << ")";
}

namespace InputListTest {

struct ConsoleModel {
    const char* name;
    std::uint32_t code;
};

inline const ConsoleModel kQZ6{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};
inline const ConsoleModel kQZ4{"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4};
inline const ConsoleModel kQZ2{"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2};
inline const ConsoleModel kQZRack{"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack};

inline std::string modelName(const ::testing::TestParamInfo<ConsoleModel>& info)
{
    std::string name = info.param.name;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

// Field indices of the console's field list.
constexpr std::uint32_t kMixing = 0;
constexpr std::uint32_t kProcessing = 1;
constexpr std::uint32_t kSetup = 3;
constexpr std::uint32_t kStatus = 7;

// The editor's GUI system on the memory of one console model, the facade
// installed and started (MMSState 1). Declare it in a test or a fixture;
// it takes everything down again at its end.
class Editor {
public:
    explicit Editor(const ConsoleModel& model = kQZ6)
    {
        result |= session.result;
        memory = std::make_unique<zctest::CoreMemory>(model.name, model.code, true);
        // A parameter's default is the console's initial value, as in the
        // running editor, whose core installs the same source at its start
        // (and whatever test of this process started a core first).
        ZORVAN::installInitialValueSource();
        result |= memory->result;
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        ZORVAN::ZorvanClientGUI::setInputListSink(&PEEL::PeelParameterFacade::instance());
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        bridge = std::make_unique<ZORVAN::ZorvanGUIBridgeThread>();
        result |= bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                     TMS::AbstractMessage::getEmptyParameterMap());
        TMS::TMSMutex mutex("InputListInfo");
        TMS::SystemInfo info;
        result |= info.attach(&mutex);
        result |= info.define(FrameTest::frameInfo(), 5);
        result |= bridge->copySystemInfo(info);
        (void)bridge->isSystemInfoChanged("MMSState", 0, true);
        result |= gui->attachModel(nullptr, bridge.get());
        setMMSState(1);
        // Nothing of the start-up stays pending for the first pass.
        settle();
    }
    ~Editor()
    {
        gui->onCloseLastWindow();
        gui.reset();
        bridge.reset();
        ZORVAN::ZorvanClientGUI::setInputListSink(nullptr);
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        ZORVAN::ZorvanEditorSeams::reset();
        memory.reset();
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    void setMMSState(std::uint32_t state)
    {
        const std::vector<TMS::SystemInfoChange> changes{{"MMSState", 0, HVariant(state)}};
        result |= bridge->updateSystemInfo(changes);
        (void)gui->onChangeSystemInfo();
    }
    // One pass of the editor's delivery to the input list; the count of
    // changed parameters it offered.
    std::uint32_t deliver() { return gui->deliverInputListChanges(); }
    // Passes until nothing is pending (bounded).
    void settle()
    {
        for (int i = 0; i < 10 && deliver() > 0; ++i) {
        }
    }

    // Direct memory access by path and indices, behind the models' back.
    HResult set(std::uint32_t field, const char* path, const HVariant& value,
                std::initializer_list<std::uint32_t> indices)
    {
        return memory->set(field, path, value, indices);
    }
    HResult setText(std::uint32_t field, const char* path, const char* text,
                    std::initializer_list<std::uint32_t> indices)
    {
        return memory->set(field, path, HVariant(text, static_cast<int>(std::strlen(text))), indices);
    }
    HResult setNumber(std::uint32_t field, const char* path, std::uint32_t value,
                      std::initializer_list<std::uint32_t> indices)
    {
        return memory->set(field, path, HVariant(value), indices);
    }
    std::int64_t number(std::uint32_t field, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        return memory->num(field, path, indices);
    }
    std::string text(std::uint32_t field, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        return memory->text(field, path, indices);
    }

    EdTest::Session session{EdTest::Session::Runtime::None};
    std::unique_ptr<zctest::CoreMemory> memory;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
    HResult result = 0;
};

// The check marks of the checkable cells.
inline const QString kOn = QString(QChar(0x25CF));
inline const QString kOff = QString(QChar(0x25CB));

// The row of a channel in a model, or -1.
inline int rowOf(const ZORVAN::ZorvanEditorInputListModel& model, std::int32_t kind, std::int32_t index)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        const ZORVAN::ZorvanChInfo& channel = model.channelOf(model.index(r, 0));
        if (channel.getKind() == kind && channel.getIndex() == index) {
            return r;
        }
    }
    return -1;
}

inline QVariant cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role);
}

// The dataChanged ranges a model emits while it lives, as
// "top,left-bottom,right".
class ChangeRecorder {
public:
    explicit ChangeRecorder(QAbstractItemModel& model)
    {
        m_connection = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                        [this](const QModelIndex& tl, const QModelIndex& br, const QVector<int>&) {
                                            ranges << QStringLiteral("%1,%2-%3,%4")
                                                          .arg(tl.row())
                                                          .arg(tl.column())
                                                          .arg(br.row())
                                                          .arg(br.column());
                                        });
    }
    ~ChangeRecorder() { QObject::disconnect(m_connection); }
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    QStringList ranges;

private:
    QMetaObject::Connection m_connection;
};

// Answers the model's consent questions and records them.
class Consent {
public:
    explicit Consent(ZORVAN::ZorvanEditorInputListModel& model, bool answer = true) : answer(answer)
    {
        m_connection = QObject::connect(&model, &ZORVAN::ZorvanEditorInputListModel::dataWillBeChanged,
                                        [this](bool& checked, const QString& message) {
                                            questions << message;
                                            checked = this->answer;
                                        });
    }
    ~Consent() { QObject::disconnect(m_connection); }
    Consent(const Consent&) = delete;
    Consent& operator=(const Consent&) = delete;

    bool answer;
    QStringList questions;

private:
    QMetaObject::Connection m_connection;
};

// Qt's debug, warning and critical lines while it lives.
class QtMessages {
public:
    QtMessages()
    {
        std::lock_guard<std::mutex> guard(lock());
        current() = this;
        m_previous = qInstallMessageHandler(&QtMessages::handle);
    }
    ~QtMessages()
    {
        std::lock_guard<std::mutex> guard(lock());
        (void)qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    QStringList lines(QtMsgType type) const
    {
        std::lock_guard<std::mutex> guard(lock());
        QStringList out;
        for (const auto& m : m_lines) {
            if (m.first == type) {
                out << m.second;
            }
        }
        return out;
    }

private:
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static QtMessages*& current()
    {
        static QtMessages* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> guard(lock());
        if (current() != nullptr) {
            current()->m_lines.push_back({type, text});
        }
    }

    QtMessageHandler m_previous = nullptr;
    std::vector<std::pair<QtMsgType, QString>> m_lines;
};

}  // namespace InputListTest
