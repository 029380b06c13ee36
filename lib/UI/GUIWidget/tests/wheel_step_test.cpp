// The wheel's step to the next shown value over the QZ6 mixing memory: the
// value found with the expression's own stepping (nothing written on the
// way), a notch written once through a control that says what it steps,
// one encoder turn and one write for a control that does not, and the parts
// of a notch a high-resolution wheel sends adding up to whole notches.
#include "gui_test_support.h"

#include "gui_PADial.h"
#include "gui_PALabel.h"
#include "gui_ValueMapper.h"
#include "gui_WheelStep.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace UIWidgets;

constexpr const char* kThreshold = "/Mixing/InputChannel:0/Gate:0/Bank:0/Gate:0/Threshold:0";
constexpr const char* kFrequency = "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:0/Frequency:0";
constexpr const char* kLevel = "/Mixing/InputChannel:0/Fader:0/Level:0";
constexpr const char* kGain = "/Mixing/InputChannel:0/PEQ:0/Bank:0/Band:0/Gain:0";

// A parameter handle that counts the writes made through it.
class CountingData final : public ModelFramework::IModelData {
public:
    explicit CountingData(ModelFramework::IModelData* real) : m_real(real) {}
    int writes = 0;
    int getStatus() override { return m_real->getStatus(); }
    bool isWritable(unsigned w) override { return m_real->isWritable(w); }
    int getType(HResult* err) override { return m_real->getType(err); }
    const char* getAddress(HResult* err) override { return m_real->getAddress(err); }
    unsigned getAddressSize(HResult* err) override { return m_real->getAddressSize(err); }
    HResult getIndices(std::vector<unsigned>& i) override { return m_real->getIndices(i); }
    HResult setValue(const HVariant& value, unsigned writer) override
    {
        ++writes;
        return m_real->setValue(value, writer);
    }
    HVariant getValue(bool clear, unsigned char* writerOut, HResult* err) override
    {
        return m_real->getValue(clear, writerOut, err);
    }
    HVariant getDefault(HResult* err) override { return m_real->getDefault(err); }
    HVariant getNominal(HResult* err) override { return m_real->getNominal(err); }
    HVariant getMinimum(HResult* err) override { return m_real->getMinimum(err); }
    HVariant getMaximum(HResult* err) override { return m_real->getMaximum(err); }
    int getScaling(HResult* err) override { return m_real->getScaling(err); }
    HVariant getStep(HResult* err) override { return m_real->getStep(err); }
    int getKind(HResult* err) override { return m_real->getKind(err); }
    HResult addObserver(ModelFramework::IModelDataObserver* o) override { return m_real->addObserver(o); }
    HResult removeObserver(ModelFramework::IModelDataObserver* o) override { return m_real->removeObserver(o); }
    HResult release() override { return 0; }

private:
    ModelFramework::IModelData* m_real;
};

// A widget that says what a notch on it (or on its children, when told)
// steps: slot 0 through a counting handle.
class SourceWidget : public PAWidget, public IWheelStepSource {
public:
    explicit SourceWidget(QWidget* parent) : PAWidget(parent) {}
    enum class Answer { Steps, TakesNone, Unknown };
    bool wheelStepFor(QWidget* control, bool fine, WheelStep& step) override
    {
        asked.push_back(control);
        if (answer == Answer::Unknown || (control != this && !forChildren)) {
            return false;
        }
        step = WheelStep();
        if (answer == Answer::Steps) {
            counting = std::make_unique<CountingData>(modelData(0));
            step.data = counting.get();
            step.expression = expression(0);
            step.stepMode = fine ? 1 : 2;
            step.sign = sign;
            step.writeFlags = 36;
        }
        return true;
    }
    Answer answer = Answer::Steps;
    bool forChildren = false;
    int sign = 1;
    std::vector<QWidget*> asked;
    std::unique_ptr<CountingData> counting;
};

class WheelStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        ASSERT_EQ(memory.loadResult, 0u);
        (void)root.setModels(&memory.models, &memory.expressions);
        root.resize(400, 300);
    }
    // A label bound to address in slot 0 under parent.
    PALabel* boundLabel(QWidget* parent, const char* address)
    {
        auto* l = new PALabel(parent);
        EXPECT_EQ(l->setParameterName(QLatin1String(address), 0, true), 0u);
        return l;
    }
    QString shown(PAWidget* w)
    {
        ValueMapper mapper;
        QString out;
        (void)mapper.text(w->modelData(0), w->expression(0), out, 0);
        return out;
    }
    // The value `shownSteps` changes of the text away, found with the
    // encoder's plain steps written to the memory; the start is written back.
    std::int32_t byPlainSteps(PAWidget* w, int shownSteps, int stepMode = 2)
    {
        ModelFramework::IModelData* data = w->modelData(0);
        const HVariant start = data->getValue();
        ValueMapper mapper;
        QString text = shown(w);
        std::int32_t reached = start.toInt();
        int changes = 0;
        for (int i = 0; i < 100000 && changes < std::abs(shownSteps); ++i) {
            (void)mapper.step(data, w->expression(0), shownSteps > 0 ? 1 : -1, 1, stepMode, 0);
            if (data->getValue().toInt() == reached) {
                break;
            }
            reached = data->getValue().toInt();
            if (shown(w) != text) {
                ++changes;
                text = shown(w);
            }
        }
        (void)data->setValue(start, 0);
        return reached;
    }
    WheelStep stepOf(PAWidget* w, int stepMode = 2)
    {
        WheelStep s;
        s.data = w->modelData(0);
        s.expression = w->expression(0);
        s.stepMode = stepMode;
        return s;
    }

    bool appReady = &GuiTest::app() != nullptr;
    GuiTest::Memory memory;
    PAWidget root;
};

// Thresholds are kept in 0.1 dB and shown in whole dB, frequencies walk a
// logarithmic table, the fader a level table: each notch lands on the first
// value whose text differs, as many times as notches, and the walk writes
// nothing.
TEST_F(WheelStepTest, TheNextShownValueIsFoundWithoutWriting)
{
    struct Row {
        const char* name;
        const char* address;
        std::int32_t start;
        int notches;
        int stepMode;
    };
    const Row rows[] = {
        {"threshold up", kThreshold, -6950, 1, 2},       {"threshold down", kThreshold, -6950, -1, 2},
        {"threshold three up", kThreshold, -6950, 3, 2}, {"threshold fine up", kThreshold, -6950, 1, 1},
        {"frequency up", kFrequency, 10000, 1, 2},       {"frequency down", kFrequency, 10000, -1, 2},
        {"level up", kLevel, -1000, 1, 2},               {"level down", kLevel, -1000, -1, 2},
        {"gain fine down", kGain, 250, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PALabel* w = boundLabel(&root, row.address);
        ASSERT_NE(w->modelData(0), nullptr);
        ASSERT_NE(w->expression(0), nullptr);
        ASSERT_FALSE(hlib_failed(memory.write(row.address, HVariant(row.start))));
        const std::int32_t expected = byPlainSteps(w, row.notches, row.stepMode);
        ASSERT_NE(expected, row.start);
        HVariant next;
        ASSERT_TRUE(nextShownValue(stepOf(w, row.stepMode), row.notches, next));
        EXPECT_EQ(next.toInt(), expected);
        EXPECT_EQ(memory.readInt(row.address), row.start) << "the walk wrote to the memory";
        delete w;
    }
    // The threshold's shown steps themselves: -69.5 dB shows -69.
    PALabel* threshold = boundLabel(&root, kThreshold);
    ASSERT_FALSE(hlib_failed(memory.write(kThreshold, HVariant(std::int32_t(-6950)))));
    for (const auto& pair : {std::pair<int, std::int32_t>{1, -6890}, {-1, -7000}}) {
        HVariant next;
        ASSERT_TRUE(nextShownValue(stepOf(threshold), pair.first, next));
        EXPECT_EQ(next.toInt(), pair.second);
    }
}

// At the ends of the range a notch finds no other value; a notch from a grid
// step below the top reaches the top.
TEST_F(WheelStepTest, TheWalkStopsAtTheEndsOfTheRange)
{
    PALabel* w = boundLabel(&root, kThreshold);
    ModelFramework::IModelData* data = w->modelData(0);
    ASSERT_NE(data, nullptr);
    const std::int32_t top = data->getMaximum().toInt();
    const std::int32_t bottom = data->getMinimum().toInt();
    const std::int32_t grid = std::max(1, data->getStep().toInt());
    struct Row {
        const char* name;
        std::int32_t start;
        int notches;
        bool moves;
    };
    const Row rows[] = {{"top up", top, 1, false},
                        {"bottom down", bottom, -1, false},
                        {"below the top up", top - grid, 1, true},
                        {"top down", top, -1, true},
                        {"above the bottom down", bottom + grid, -1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(hlib_failed(memory.write(kThreshold, HVariant(row.start))));
        const std::int32_t expected = row.moves ? byPlainSteps(w, row.notches) : 12345;
        HVariant next(std::int32_t(12345));
        EXPECT_EQ(nextShownValue(stepOf(w), row.notches, next), row.moves);
        EXPECT_EQ(next.toInt(), expected);
        if (row.start == top - grid) {
            EXPECT_EQ(next.toInt(), top);
        }
        if (row.start == bottom + grid) {
            EXPECT_EQ(next.toInt(), bottom);
        }
    }
}

// The first source among the control and its parents (up to the screen)
// that knows the control decides, and the notch is one write with the
// source's change byte; no encoder turn is sent.
TEST_F(WheelStepTest, ASourceGetsTheNotchWrittenOnce)
{
    // A source above the screen, the screen, a panel on it and a control.
    auto* outer = new SourceWidget(&root);
    outer->forChildren = true;
    auto* screen = new SourceWidget(outer);
    auto* panel = new SourceWidget(screen);
    auto* own = new SourceWidget(panel);
    for (SourceWidget* s : {outer, screen, panel, own}) {
        ASSERT_EQ(s->setParameterName(QLatin1String(kThreshold), 0, true), 0u);
    }
    PALabel* plain = boundLabel(panel, kThreshold);
    struct Row {
        const char* name;
        QWidget* control;
        SourceWidget* decides;  // null: no source takes it
        int notches;
        int sign;
        int shownSteps;
    };
    const Row rows[] = {
        {"the control itself", own, own, 1, 1, 1},
        {"its parent for a plain child", plain, panel, -1, 1, -1},
        {"two notches at once", own, own, 2, 1, 2},
        {"a reversed control", own, own, 1, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(hlib_failed(memory.write(kThreshold, HVariant(std::int32_t(-4550)))));
        panel->forChildren = true;
        own->sign = row.sign;
        panel->sign = row.sign;
        for (SourceWidget* s : {screen, panel, own}) {
            s->asked.clear();
        }
        const std::int32_t expected = byPlainSteps(own, row.shownSteps);
        int turns = 0;
        const WheelResult r = stepByWheel(row.control, screen, row.notches, false, [&](int) { ++turns; });
        EXPECT_EQ(r.outcome, WheelOutcome::Stepped);
        EXPECT_EQ(r.writes, 1);
        EXPECT_EQ(turns, 0);
        ASSERT_NE(row.decides->counting, nullptr);
        EXPECT_EQ(row.decides->counting->writes, 1);
        EXPECT_EQ(memory.readInt(kThreshold), expected);
        unsigned char writer = 0;
        (void)own->modelData(0)->getValue(false, &writer);
        EXPECT_EQ(writer, 36);
        EXPECT_TRUE(outer->asked.empty()) << "a source above the screen was asked";
    }
    // A source that knows the control but takes no step: nothing at all.
    own->answer = SourceWidget::Answer::TakesNone;
    ASSERT_FALSE(hlib_failed(memory.write(kThreshold, HVariant(std::int32_t(-4550)))));
    int turns = 0;
    const WheelResult none = stepByWheel(own, screen, 1, false, [&](int) { ++turns; });
    EXPECT_EQ(none.outcome, WheelOutcome::Nothing);
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(memory.readInt(kThreshold), -4550);
    // Sources that do not know it pass it up to the screen.
    own->answer = SourceWidget::Answer::Unknown;
    panel->answer = SourceWidget::Answer::Unknown;
    screen->forChildren = true;
    screen->counting.reset();
    for (SourceWidget* s : {outer, screen, panel, own}) {
        s->asked.clear();
    }
    const WheelResult up = stepByWheel(own, screen, 1, false, [&](int) { ++turns; });
    EXPECT_EQ(up.outcome, WheelOutcome::Stepped);
    ASSERT_NE(screen->counting, nullptr);
    EXPECT_EQ(screen->counting->writes, 1);
    EXPECT_EQ(own->asked.size(), 1u);
    EXPECT_EQ(panel->asked.size(), 1u);
    EXPECT_TRUE(outer->asked.empty()) << "a source above the screen was asked";
}

// A control no source knows takes one encoder turn of its own; what the turn
// moved is found among the screen's bound values, and the rest of the shown
// step is written once after it, in the direction the turn went, with the
// change byte it wrote.
TEST_F(WheelStepTest, WithoutASourceOneTurnAndOneWriteMakeTheStep)
{
    PALabel* control = boundLabel(&root, kThreshold);
    PALabel* other = boundLabel(&root, kFrequency);
    ASSERT_NE(other->modelData(0), nullptr);
    ValueMapper mapper;
    struct Row {
        const char* name;
        int notches;
        int turnSign;     // the control's turn steps with or against the wheel
        bool turnMoves;   // the turn moves its value at all
        int shownSteps;   // expected, from the start
        int writes;
    };
    const Row rows[] = {
        {"up", 1, 1, true, 1, 2},
        {"down", -1, 1, true, -1, 2},
        {"two notches", 2, 1, true, 2, 2},
        {"a reversed control", 1, -1, true, -1, 2},
        {"a turn that moves nothing", 1, 1, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(hlib_failed(memory.write(kThreshold, HVariant(std::int32_t(-4550)))));
        ASSERT_FALSE(hlib_failed(memory.write(kFrequency, HVariant(std::int32_t(10000)))));
        const std::int32_t expected = row.shownSteps == 0 ? -4550 : byPlainSteps(control, row.shownSteps);
        int turns = 0;
        const WheelResult r = stepByWheel(control, &root, row.notches, false, [&](int delta) {
            ++turns;
            if (row.turnMoves) {
                (void)mapper.step(control->modelData(0), control->expression(0), delta * row.turnSign, 1, 2, 36);
            }
        });
        EXPECT_EQ(r.outcome, WheelOutcome::Turned);
        EXPECT_EQ(turns, 1);
        EXPECT_EQ(r.turns, 1);
        EXPECT_EQ(r.writes, row.writes);
        EXPECT_EQ(memory.readInt(kThreshold), expected);
        EXPECT_EQ(memory.readInt(kFrequency), 10000);
        if (row.turnMoves) {
            unsigned char writer = 0;
            (void)control->modelData(0)->getValue(false, &writer);
            EXPECT_EQ(writer, 36);
        }
    }
    // A turn whose write is already a shown step is the only write.
    ASSERT_FALSE(hlib_failed(memory.write(kFrequency, HVariant(std::int32_t(10000)))));
    const std::int32_t next = byPlainSteps(other, 1);
    const WheelResult once = stepByWheel(other, &root, 1, false, [&](int delta) {
        (void)mapper.step(other->modelData(0), other->expression(0), delta, 1, 2, 0);
    });
    EXPECT_EQ(once.writes, 1);
    EXPECT_EQ(memory.readInt(kFrequency), next);
}

// Parts of a notch add up: what each delta completes, on one control, with
// the part left over dropped when the wheel turns back or moves to another
// control; a delta of 0 (a sideways tilt) changes nothing.
TEST_F(WheelStepTest, PartsOfANotchAddUpToWholeNotches)
{
    QObject a;
    QObject b;
    struct Delta {
        int delta;
        QObject* control;
        int notches;
    };
    struct Row {
        const char* name;
        std::vector<Delta> deltas;
    };
    const Row rows[] = {
        {"whole notches", {{120, &a, 1}, {-120, &a, -1}, {360, &a, 3}}},
        {"quarters", {{30, &a, 0}, {30, &a, 0}, {30, &a, 0}, {30, &a, 1}}},
        {"thirds down", {{-40, &a, 0}, {-40, &a, 0}, {-40, &a, -1}}},
        {"a half, then the other way", {{60, &a, 0}, {-60, &a, 0}, {-60, &a, -1}}},
        {"one and a half, then a half", {{180, &a, 1}, {60, &a, 1}}},
        {"a half, then another control", {{60, &a, 0}, {60, &b, 0}, {60, &b, 1}}},
        {"a tilt keeps the part", {{90, &a, 0}, {0, &a, 0}, {30, &a, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WheelNotches notches;
        int i = 0;
        for (const Delta& d : row.deltas) {
            SCOPED_TRACE(i++);
            EXPECT_EQ(notches.add(d.delta, d.control), d.notches);
        }
        EXPECT_EQ(notches.rest(), 0);
    }
}

// A dial's own wheel (where no console GUI takes the wheel first): a notch
// steps it each way, a sideways tilt leaves it alone.
TEST_F(WheelStepTest, ADialStepsOnlyWithTheVerticalWheel)
{
    auto* dial = new PADial(&root);
    ASSERT_EQ(dial->setParameterName(QLatin1String(kThreshold), 0, true), 0u);
    dial->setGeometry(0, 0, 60, 60);
    struct Row {
        const char* name;
        QPoint angle;
        int direction;  // 0: no move
    };
    const Row rows[] = {{"up", QPoint(0, 120), 1},
                        {"down", QPoint(0, -120), -1},
                        {"tilt right", QPoint(120, 0), 0},
                        {"tilt left", QPoint(-120, 0), 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(hlib_failed(memory.write(kThreshold, HVariant(std::int32_t(-4550)))));
        QWheelEvent wheel(QPointF(30, 30), QPointF(dial->mapToGlobal(QPoint(30, 30))), QPoint(), row.angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        (void)QApplication::sendEvent(dial, &wheel);
        const std::int32_t now = memory.readInt(kThreshold);
        if (row.direction == 0) {
            EXPECT_EQ(now, -4550);
        } else {
            EXPECT_EQ(now > -4550 ? 1 : (now < -4550 ? -1 : 0), row.direction);
        }
    }
}

}  // namespace
