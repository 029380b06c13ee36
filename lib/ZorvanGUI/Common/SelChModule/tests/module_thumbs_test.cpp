// Module thumbnails inside real channel bars over the QZ6 memory: the bars
// make the registered thumbnails, a first press selects and a second opens
// the module's page, a parameter change redraws only the thumbnail that
// shows it, meter ticks repaint only the meters, and channel codes of no
// channel give finite drawings.
#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "Widget_ChBar.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"
#include "gui_ParameterAddressCache.h"
#include "TempModelData.h"

#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;

using ModuleThumbBars = ThumbsTest::BarThumbTest;

// No single channel kind carries all of these modules, so bars of four kinds are made, and the
// typed lookup checks both that a module is there and that its thumbnail has the right class.
TEST_F(ModuleThumbBars, BarsMakeTheRealThumbnailsOfEveryRegisteredModule)
{
    auto input = bar(ZorvanChInfo::kInput, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbComp>(*input, kModuleComp), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbAUX>(*input, kModuleToAux), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbFader>(*input, kModuleFader), nullptr);
    auto stIn = bar(ZorvanChInfo::kStIn, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbDelay>(*stIn, kModuleDelay), nullptr);
    auto dca = bar(ZorvanChInfo::kDCA, 2);
    EXPECT_NE(thumb<Widget_ModuleThumbMember>(*dca, kModuleMember), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbMemberList>(*dca, kModuleMemberList), nullptr);
    auto mix = bar(ZorvanChInfo::kMix, 0);
    EXPECT_NE(thumb<Widget_ModuleThumbSendFrom>(*mix, kModuleSendFrom), nullptr);
    EXPECT_NE(thumb<Widget_ModuleThumbOutput>(*mix, kModuleOutput), nullptr);

    // The compressor's meter faces follow its place in the bar.
    auto group = bar(ZorvanChInfo::kGroup, 0);
    // The expected face is worked out from where each bar actually put its compressor, so the
    // check holds for three bars without a fixed answer per channel kind.
    for (Widget_ChBar* b : {group.get(), input.get(), mix.get()}) {
        auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
        ASSERT_NE(comp, nullptr);
        // Measured from 15 pixels below the bar's top.
        const int y = comp->y() - 15;
        // The higher limit has to be tested first, since a y of 233 or more also passes the 186
        // test. For example a thumbnail at 201 gives y 186 and variant 1, one at 248 gives 233 and
        // variant 2, and one at 200 gives 185 and variant 0.
        EXPECT_EQ(comp->imageVariant(), y >= 233 ? 2 : (y >= 186 ? 1 : 0)) << y;
    }
}

// The page opens only after a chain of steps: a press records channel and module, the bar is told
// that it is selected, the blinking thumbnail gets the focus, and then another press opens the
// page. The middle press checks that leaving out the focus step keeps the page shut.
TEST_F(ModuleThumbBars, FirstPressSelectsAndBlinksSecondOpensThePageByNameAndTheKnobEditsTheFocusedOne)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kInput, 3);
    b->setFactor('a' + 3);
    b->show();
    auto* comp = thumb<Widget_ModuleThumbComp>(*b, kModuleComp);
    ASSERT_NE(comp, nullptr);
    set("InputChannel/Comp/On", 1, {3, 0, 0});
    set("InputChannel/Comp/Bank/Compressor/Threshold", -2000, {3, 0, 0, 0});
    // The write must have reached the thumbnail before the presses begin. An on module without the
    // focus only selects again on the second press, while the delay in the next test, which is
    // never switched on there, opens its page at that point.
    ASSERT_TRUE(comp->isModuleOn());

    QTest::mouseClick(comp, Qt::LeftButton);
    // The selection is kept as a whole channel code, kind and index together, next to the module,
    // so both values are needed to tell which thumbnail was pressed.
    EXPECT_EQ(static_cast<std::uint32_t>(read(kThbSelected)), ZorvanChInfo(ZorvanChInfo::kInput, 3).encode());
    EXPECT_EQ(read(kThbModule), kModuleComp);
    // The test tells the bar of its selection itself, standing in for the screen that holds it,
    // and blinking is checked only after that.
    ASSERT_EQ(b->setSelected(true), 0u);
    EXPECT_TRUE(comp->isBlinking());

    // Selected and on but not focused: the press selects again, no page.
    QTest::mouseClick(comp, Qt::LeftButton);
    // Pending events are handled before the layer is read. Without this the negative check could
    // pass just because a page change was still on its way.
    settle();
    EXPECT_NE(layerView("LayerMain"), QStringLiteral("View_SelChComp"));

    // The overview hands the focus to the blinking one: the knob moves the
    // threshold in memory, and the next press opens the page.
    ASSERT_EQ(b->focusBlinkingThumb(-1), 0u);
    ASSERT_TRUE(comp->hasFocus());
    EXPECT_TRUE(turn(comp, 2));
    // Only a rise above the -2000 written earlier is asked for, so the size of a knob step can
    // change without breaking this check.
    EXPECT_GT(memory.num(0, "InputChannel/Comp/Bank/Compressor/Threshold", {3, 0, 0, 0}), -2000);
    QTest::mouseClick(comp, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChComp"));

    // The fader at the foot takes the focus on its fader; the knob moves the
    // level (the slider's own stepping).
    auto* fader = thumb<Widget_ModuleThumbFader>(*b, kModuleFader);
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(fader->isFocusable());
    ASSERT_EQ(fader->takeFocus(), 0u);
    EXPECT_TRUE(fader->hasFocus());
    // The keyboard focus sits on the slider inside the thumbnail, yet the thumbnail reports the
    // focus as its own. Code that compares the focus widget with the thumbnail itself would miss
    // it.
    EXPECT_EQ(QApplication::focusWidget(), fader->slider());
}

// Unlike the compressor above, no focus is handed over between the two presses, since an off
// module needs only to be selected for its page to open.
TEST_F(ModuleThumbBars, AnOffDelayOpensItsPageOnTheSecondPressAndTheKnobStepsTheTime)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kStIn, 1);
    b->show();
    auto* delay = thumb<Widget_ModuleThumbDelay>(*b, kModuleDelay);
    ASSERT_NE(delay, nullptr);
    QTest::mouseClick(delay, Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleDelay);
    ASSERT_EQ(b->setSelected(true), 0u);
    ASSERT_TRUE(delay->isBlinking());
    QTest::mouseClick(delay, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChDelay"));

    set("StInChannel/Delay/Time", 10000, {1, 0});
    EXPECT_TRUE(turn(delay, 1));
    EXPECT_GT(memory.num(0, "StInChannel/Delay/Time", {1, 0}), 10000);
    // Only the panel knob steps it.
    const std::int64_t before = memory.num(0, "StInChannel/Delay/Time", {1, 0});
    EXPECT_FALSE(turn(delay, 1, 0x20070000u));
    // The refusal is checked in memory as well as by the return value, since a false answer alone
    // would not show that nothing was written.
    EXPECT_EQ(memory.num(0, "StInChannel/Delay/Time", {1, 0}), before);
}

// These modules have no value for the knob to edit in place and are not focusable, but they follow
// the same select and open sequence. The result of handing over the focus is therefore ignored,
// and only the page that opens counts.
TEST_F(ModuleThumbBars, SendsToAuxAndOutputOpenTheirPagesOnceSelectedAndHandedTheFocus)
{
    show();
    open("View_Overview");
    auto b = bar(ZorvanChInfo::kMix, 2);
    b->setFactor('a');
    b->show();
    // Both modules run on one bar, so each pass has to undo its own effects before the next
    // begins.
    for (ModuleType module : {kModuleOutput, kModuleSendFrom}) {
        Widget_AbstractModuleThumb* t = b->thumbOfModule(module);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isFocusable());
        QTest::mouseClick(t, Qt::LeftButton);
        EXPECT_EQ(read(kThbModule), module);
        ASSERT_EQ(b->setSelected(true), 0u);
        ASSERT_TRUE(t->isBlinking());
        (void)b->focusBlinkingThumb(-1);
        QTest::mouseClick(t, Qt::LeftButton);
        settle();
        // The expected page is asked from the thumbnail itself, so this proves that the press
        // opens the view the thumbnail names, not that the name is a particular one.
        EXPECT_EQ(layerView("LayerMain"), t->viewName());
        // Going back to the overview and clearing the selection gives the next module a fresh
        // start. Otherwise its first press would meet a bar that is still selected and a page that
        // is already open.
        open("View_Overview");
        ASSERT_EQ(b->setSelected(false), 0u);
    }
    // The sends to AUX are checked on an input bar, as the mix bar above is used for the modules
    // at the output side.
    auto input = bar(ZorvanChInfo::kInput, 5);
    input->show();
    auto* aux = thumb<Widget_ModuleThumbAUX>(*input, kModuleToAux);
    ASSERT_NE(aux, nullptr);
    QTest::mouseClick(aux, Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleToAux);
    ASSERT_EQ(input->setSelected(true), 0u);
    (void)input->focusBlinkingThumb(-1);
    QTest::mouseClick(aux, Qt::LeftButton);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChToAUX"));
}

TEST_F(ModuleThumbBars, AParameterChangeRedrawsOnlyTheCacheOfTheThumbnailThatShowsIt)
{
    show();
    auto b = bar(ZorvanChInfo::kStIn, 0);
    b->show();
    auto* delay = thumb<Widget_ModuleThumbDelay>(*b, kModuleDelay);
    auto* aux = thumb<Widget_ModuleThumbAUX>(*b, kModuleToAux);
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(aux, nullptr);
    (void)delay->grab();
    (void)aux->grab();
    // Both caches must be clean first, which the two grabs achieve by painting them. A flag still
    // set from creation would let the later dirty checks pass without any parameter change.
    ASSERT_FALSE(delay->isBackgroundDirty());
    ASSERT_FALSE(aux->isBackgroundDirty());

    set("StInChannel/ToMix/Level", -600, {0, 2, 0});
    // The write goes to stereo input 0, the channel this bar shows, so the send thumbnail must
    // notice it while the delay keeps its cached picture.
    EXPECT_TRUE(aux->isBackgroundDirty());
    EXPECT_FALSE(delay->isBackgroundDirty());
    (void)aux->grab();

    set("StInChannel/Delay/On", 1, {0, 0});
    // The roles are now swapped. The send thumbnail was grabbed again after its own change, since
    // its old dirty flag would otherwise fail the second of these checks.
    EXPECT_TRUE(delay->isBackgroundDirty());
    EXPECT_FALSE(aux->isBackgroundDirty());
}

// Qt paints nothing under a thumbnail (it paints opaquely), so every pixel
// of it must come from its own paint: one left clear would show whatever
// the window held there before, such as the words of a key drawn earlier.
TEST_F(ModuleThumbBars, EveryThumbnailPaintsEachOfItsPixels)
{
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    show();
    // A thumbnail that really drew this exact colour would be counted as unpainted, so the marker
    // must stay a colour that no thumbnail uses. The one-knob curve colour #ff0098 is close to it
    // but not equal.
    const QColor marker(0xff, 0x00, 0xff);
    // Only the first entry spells out the pair type. The loop takes its element type from that
    // entry, and the plain braces after it are converted to the same type.
    for (const auto& channel : {std::pair<std::int32_t, std::int32_t>{ZorvanChInfo::kInput, 9},
                                {ZorvanChInfo::kInput, 0}, {ZorvanChInfo::kMix, 0}, {ZorvanChInfo::kDCA, 2}}) {
        auto b = bar(channel.first, channel.second);
        b->show();
        settle();
        for (Widget_AbstractModuleThumb* t : b->thumbs()) {
            // A pixmap of empty size is null and cannot be painted on, so a thumbnail without an
            // area is passed over.
            if (t->size().isEmpty()) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "channel " << channel.first << ":" << channel.second << ", module "
                                              << t->tag() << " at y " << t->y());
            QPixmap target(t->size());
            target.fill(marker);
            // The empty flags replace Qt's default of drawing the window background and the
            // children. What reaches the pixmap is the thumbnail's own paint alone, so an area
            // covered only by a child widget counts as unpainted.
            t->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
            const QImage image = target.toImage();
            int left = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The comparison is exact, so a pixel on which the thumbnail blended a half
                    // transparent colour no longer equals the marker and passes. The count finds
                    // pixels that were not touched at all.
                    left += QColor::fromRgb(image.pixel(x, y)) == marker ? 1 : 0;
                }
            }
            EXPECT_EQ(left, 0) << "pixels left unpainted";
        }
    }
}

// paintCustom answers whether a region can be served by repainting the meters alone. It must say
// no as soon as other pixels are asked for, or those would keep their old content.
TEST_F(ModuleThumbBars, AMeterTickRepaintsOnlyTheMetersAlsoWhenTheViewportCutsThem)
{
    Widget_ModuleThumbFader fader(screen->window.rootWidget());
    ASSERT_EQ(fader.setChInfo(ZorvanChInfo(ZorvanChInfo::kStIn, 0)), 0u);
    // An empty meter region would make the checks below meaningless, so it is ruled out first.
    const QRegion meters = fader.meterRegion();
    ASSERT_FALSE(meters.isEmpty());
    EXPECT_TRUE(fader.paintCustom(meters));
    // Cutting the region to the top 150 rows, as a viewport does, leaves a smaller part that still
    // lies within the meters and is accepted.
    EXPECT_TRUE(fader.paintCustom(meters & QRegion(0, 0, 97, 150)));
    // One square of 10 by 10 pixels beyond the meters is enough for a refusal, even though all the
    // meters are in the region too.
    EXPECT_FALSE(fader.paintCustom(meters + QRegion(40, 0, 10, 10)));
    // Nothing to paint is no meter tick either, so an empty region is refused like the whole area
    // of the thumbnail on the next line.
    EXPECT_FALSE(fader.paintCustom(QRegion()));
    EXPECT_FALSE(fader.paintCustom(QRegion(0, 0, 97, 403)));

    Widget_ModuleThumbComp comp(screen->window.rootWidget(), 1, 0);
    ASSERT_EQ(comp.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    EXPECT_TRUE(comp.paintCustom(comp.meterRegion()));
    // This rectangle takes in more than the compressor's meters, so the rest of the face has to be
    // drawn as well and the shortcut is refused.
    EXPECT_FALSE(comp.paintCustom(QRegion(0, 0, 97, 62)));
}

TEST_F(ModuleThumbBars, ChannelCodesOfNoChannelGiveTheFallbacksAndAFiniteDrawing)
{
    // 15 shifted by 26 bits is 0x3C000000, a non-zero code that names no channel. Together with
    // the default-made value below it covers a damaged code as well as an absent one.
    const ZorvanChInfo bad(static_cast<std::uint32_t>(15u << 26));
    const ZorvanChInfo none;
    QWidget* root = screen->window.rootWidget();
    // The order of this list matters, as three entries are picked out by position further down.
    // The thumbnails are also children of the root widget, but the list deletes them first and Qt
    // then takes them off their parent, so none is deleted twice.
    std::vector<std::unique_ptr<Widget_AbstractModuleThumb>> thumbs;
    thumbs.emplace_back(new Widget_ModuleThumbComp(root, 0, 2));
    thumbs.emplace_back(new Widget_ModuleThumbDelay(root, 0));
    thumbs.emplace_back(new Widget_ModuleThumbDucker(root));
    thumbs.emplace_back(new Widget_ModuleThumbFader(root));
    thumbs.emplace_back(new Widget_ModuleThumbAUX(root));
    thumbs.emplace_back(new Widget_ModuleThumbMember(root, true));
    thumbs.emplace_back(new Widget_ModuleThumbMemberList(root));
    thumbs.emplace_back(new Widget_ModuleThumbOutput(root, true));
    thumbs.emplace_back(new Widget_ModuleThumbSendFrom(root));
    thumbs.emplace_back(new Widget_ModuleThumbLeveler(root));
    // Each thumbnail gets both codes one after the other without being made anew, so the second
    // code also meets whatever state the first one left.
    for (const ZorvanChInfo& c : {bad, none}) {
        for (auto& t : thumbs) {
            SCOPED_TRACE(t->objectName().toStdString());
            (void)t->setChInfo(c);
            // The answer of setChInfo is left open, since a thumbnail may refuse such a code.
            // Whatever it answered, updating must still succeed.
            EXPECT_EQ(t->updateContents(), 0u);
            EXPECT_EQ(t->updateMeters(), 0u);
            // Grabbing forces a real paint, so the drawing code itself runs with no channel behind
            // it.
            EXPECT_FALSE(t->grab().isNull());
        }
    }
    // These static casts are not checked at run time and rely on the positions in the list above:
    // 4 is the AUX thumbnail, 3 the fader and 7 the output. An entry inserted before them shifts
    // the numbers.
    auto* aux = static_cast<Widget_ModuleThumbAUX*>(thumbs[4].get());
    EXPECT_FALSE(aux->entriesBound());
    auto* fader = static_cast<Widget_ModuleThumbFader*>(thumbs[3].get());
    EXPECT_TRUE(fader->faderAddress().isEmpty());
    EXPECT_TRUE(fader->meterRegion().isEmpty());
    auto* out = static_cast<Widget_ModuleThumbOutput*>(thumbs[7].get());
    // With no channel only the fixed part of the text remains, including its trailing blank, and
    // no number follows it.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI "));
}

// The model of the GUI, keeping the addresses it was asked for and found
// nothing at.
class LookupCountingModel : public ModelFramework::IModelDataCollection {
public:
    // The wrapped model is held by reference and must outlive this object. Calls that are not
    // recorded go straight through, so widgets see the same memory as without the wrapper.
    explicit LookupCountingModel(ModelFramework::IModelDataCollection& inner) : m_inner(inner) {}
    // Failed lookups are kept in the order they were made. They pile up until the test clears
    // them, which it does before making each thumbnail.
    std::vector<std::string> missed;

    const char* getName() override { return m_inner.getName(); }
    bool isNodeAddress(const char* text, unsigned length) override { return m_inner.isNodeAddress(text, length); }
    HResult getModelData(ModelFramework::IModelData** out, const std::uint32_t* indexAddress,
                         std::uint32_t wordCount) override
    {
        const HResult r = m_inner.getModelData(out, indexAddress, wordCount);
        // A lookup that succeeds but hands back no object is also a miss. The failure test comes
        // first, so the result pointer is read only after a success.
        if (hlib_failed(r) || *out == nullptr) {
            // An index address carries no text, so a fixed word marks the miss.
            missed.emplace_back("(node)");
        }
        return r;
    }
    HResult getModelDataByPath(ModelFramework::IModelData** out, const char* text, unsigned length) override
    {
        const HResult r = m_inner.getModelDataByPath(out, text, length);
        if (hlib_failed(r) || *out == nullptr) {
            // The length is passed along because the text need not end at a null character.
            missed.emplace_back(text, length);
        }
        return r;
    }
    HResult setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                     unsigned writer) override
    {
        // Writing through the wrapper changes the real memory and is not recorded, as only failed
        // lookups matter here.
        return m_inner.setValue(indexAddress, wordCount, value, writer);
    }
    HVariant getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                      unsigned char* writerOut, HResult* err) override
    {
        return m_inner.getValue(indexAddress, wordCount, clear, writerOut, err);
    }
    std::uint32_t getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount) override
    {
        return m_inner.getLevelCount(indexAddress, wordCount);
    }
    std::uint32_t getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                HResult* err) override
    {
        return m_inner.getIndexCount(indexAddress, wordCount, level, err);
    }
    HResult setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                            std::uint32_t index) override
    {
        return m_inner.setAddressIndex(indexAddress, wordCount, level, index);
    }
    std::uint32_t getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                  HResult* err) override
    {
        return m_inner.getAddressIndex(indexAddress, wordCount, level, err);
    }
    std::uint32_t getAddressLength(HResult* err) override { return m_inner.getAddressLength(err); }
    HResult parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text, unsigned maxLength) override
    {
        const HResult r = m_inner.parseAddress(out, capacity, text, maxLength);
        if (hlib_failed(r)) {
            missed.emplace_back(text, maxLength);
        }
        return r;
    }
    std::uint32_t getChildCount(const char* path, unsigned maxLength, HResult* err) override
    {
        return m_inner.getChildCount(path, maxLength, err);
    }
    const char* getChildName(const char* path, unsigned length, std::uint32_t childIndex, unsigned* nameSize,
                             HResult* err) override
    {
        return m_inner.getChildName(path, length, childIndex, nameSize, err);
    }
    std::uint32_t getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                    HResult* err) override
    {
        return m_inner.getChildArraySize(path, length, childIndex, err);
    }
    bool isSameNode(const std::uint32_t* a, const std::uint32_t* b) override { return m_inner.isSameNode(a, b); }
    HResult addNodeObserver(ModelFramework::IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                            std::uint32_t wordCount) override
    {
        // Observers are registered with the inner model itself, so its change notices reach the
        // widgets without passing through this class.
        return m_inner.addNodeObserver(observer, indexAddress, wordCount);
    }
    HResult removeNodeObserver(ModelFramework::IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                               std::uint32_t wordCount) override
    {
        return m_inner.removeNodeObserver(observer, indexAddress, wordCount);
    }

private:
    ModelFramework::IModelDataCollection& m_inner;
};

// The slots of a thumbnail and its children bound to something, by the
// address they resolved, each checked against a fresh request of that text.
std::vector<std::string> boundThumbAddresses(UIWidgets::PAWidget& thumb)
{
    std::vector<std::string> out;
    // findChildren searches all levels below the thumbnail but leaves out the thumbnail itself,
    // which is why it is put in front by hand.
    QList<UIWidgets::PAWidget*> widgets = thumb.findChildren<UIWidgets::PAWidget*>();
    widgets.prepend(&thumb);
    for (UIWidgets::PAWidget* w : widgets) {
        for (std::uint32_t i = 0; i < w->slotCount(); ++i) {
            ModelFramework::IModelData* d = w->modelData(i);
            if (d == nullptr) {
                // Unbound: only while its address names nothing in memory.
                QString expanded = w->slot(i)->requestedAddress();
                (void)UIWidgets::ParameterAddressCache::expand(*w, expanded);
                // The text is taken after the expansion, which rewrites the requested address in
                // place, so what is judged here is the address as it stands for this widget.
                const QByteArray text = expanded.toUtf8();
                // Node bindings, empty addresses and addresses of whole nodes are left out, as a
                // slot without parameter data is in order for them. For the rest, a fresh request
                // that succeeds means the slot missed a parameter that exists.
                if (!w->slot(i)->isNodeBinding() && !text.isEmpty() && w->model() != nullptr &&
                    !w->model()->isNodeAddress(text.constData(), static_cast<unsigned>(text.size()))) {
                    ModelFramework::TempModelData fresh;
                    (void)w->resolveParameter(fresh, expanded);
                    EXPECT_FALSE(fresh.isValid()) << "not bound: " << text.constData();
                }
                continue;
            }
            const QString text = w->slot(i)->resolvedAddress();
            ModelFramework::TempModelData fresh;
            EXPECT_EQ(w->resolveParameter(fresh, text), 0u) << text.toStdString();
            EXPECT_TRUE(fresh.isValid()) << text.toStdString();
            if (fresh.isValid()) {
                // Address and value are both compared, since a slot left on an earlier channel
                // could hold an equal value by chance.
                EXPECT_STREQ(d->getAddress(), fresh.getAddress());
                EXPECT_TRUE(d->getValue() == fresh.getValue()) << text.toStdString();
            }
            // The list follows widget and slot order and keeps duplicates when two slots share an
            // address. The test relies on this when it compares two whole lists.
            out.push_back(text.toStdString());
        }
    }
    return out;
}

// Every thumbnail a bar makes is made before its channel is set: until then
// it asks the memory nothing; once set it binds what its channel's addresses
// name, follows the memory there, and follows every later channel (also one
// set again after no channel).
TEST_F(ModuleThumbBars, AThumbnailMadeBeforeItsChannelBindsOnlyOnceTheChannelIsSetAndFollowsIt)
{
    auto* host = new UIWidgets::PAWidget(screen->window.rootWidget());
    std::unique_ptr<UIWidgets::PAWidget> owner(host);
    ASSERT_NE(host->model(), nullptr);
    // The wrapper takes the host's current model before it is replaced on the next line, and the
    // expression collection stays as it was. Thumbnails are then made under this host so that
    // their lookups pass through the counter.
    LookupCountingModel counting(*host->model());
    ASSERT_EQ(host->setModels(&counting, host->expressionCollection()), 0u);
    int thumbs = 0;
    int bound = 0;
    for (std::int32_t kind = ZorvanChInfo::kInput; kind <= 14; ++kind) {
        QList<std::int32_t> modules = Widget_ChBar::moduleList(kind);
        if (modules.isEmpty()) {
            continue;
        }
        // The fader is among the modules that the filter below keeps, so every kind with a module
        // list has at least one thumbnail to test.
        modules.append(kModuleFader);
        // The thumbnails that expand their channel's addresses themselves
        // (the others leave "#SEL_CH" to the bar or screen they sit in).
        const QList<std::int32_t> own = {kModuleInput, kModuleMember,   kModuleEQ,     kModuleGate,
                                         kModuleFxReturn, kModuleFx1,  kModuleFx2,    kModuleInsFx,
                                         kModuleOutput, kModuleAssign, kModuleAutoMixer, kModuleFader};
        modules.erase(std::remove_if(modules.begin(), modules.end(),
                                     [&own](std::int32_t m) { return !own.contains(m); }),
                      modules.end());
        const ZorvanChInfo first(kind, 0);
        const ZorvanChInfo second(kind, 1);
        for (std::int32_t module : modules) {
            SCOPED_TRACE(QStringLiteral("kind %1 module %2").arg(kind).arg(module).toStdString());
            ModuleThumbArgs args;
            args.channel = first;
            // Clearing right before the creation limits the record to lookups made while the
            // thumbnail is being built.
            counting.missed.clear();
            // The channel already stands in the arguments, but making the thumbnail must not act
            // on it. The lookups may start only with the setChInfo call further down.
            std::unique_ptr<Widget_AbstractModuleThumb> thumb(makeModuleThumb(host, module, args));
            ASSERT_NE(thumb, nullptr);
            ++thumbs;
            for (const std::string& a : counting.missed) {
                ADD_FAILURE() << "looked up before its channel was set: " << a;
            }
            // What it binds before: addresses that name no channel.
            const std::vector<std::string> before = boundThumbAddresses(*thumb);

            ASSERT_EQ(thumb->setChInfo(first), 0u);
            const std::vector<std::string> atFirst = boundThumbAddresses(*thumb);
            // Setting a channel may add bindings but must not drop one that already held. Such
            // addresses do not depend on the channel.
            for (const std::string& a : before) {
                EXPECT_NE(std::find(atFirst.begin(), atFirst.end(), a), atFirst.end()) << a;
            }
            bound += static_cast<int>(atFirst.size());
            // The closing slash keeps index 1 from being found in the address of index 10, since
            // the search looks for the text anywhere in the address.
            const std::string firstText = first.getText(ZorvanChInfo::kStyleAddress) + '/';
            const std::string secondText = second.getText(ZorvanChInfo::kStyleAddress) + '/';
            auto naming = [](const std::vector<std::string>& list, const std::string& text) {
                return std::count_if(list.begin(), list.end(),
                                     [&text](const std::string& a) { return a.find(text) != std::string::npos; });
            };
            // A kind with a single channel has nothing to move to, so its check ends after the
            // first channel.
            if (!second.isAvailable()) {
                continue;
            }
            ASSERT_EQ(thumb->setChInfo(second), 0u);
            const std::vector<std::string> atSecond = boundThumbAddresses(*thumb);
            EXPECT_EQ(atSecond.size(), atFirst.size());
            // Only whether some address names the channel is compared, because a thumbnail may
            // bind nothing under the channel's own address. The equal list sizes cover the rest.
            EXPECT_EQ(naming(atSecond, secondText) > 0, naming(atFirst, firstText) > 0);
            // No channel, then the same channel again: bound as before.
            (void)thumb->setChInfo(ZorvanChInfo());  // some answer that no channel is theirs
            ASSERT_EQ(thumb->setChInfo(second), 0u);
            // Whole lists are compared, so the same slots must be bound to the same addresses in
            // the same order as before the channel was taken away.
            EXPECT_EQ(boundThumbAddresses(*thumb), atSecond);
        }
    }
    // These lower bounds keep the loops from passing while testing next to nothing. With 41
    // thumbnails, for example, more than 410 bound addresses are needed.
    EXPECT_GT(thumbs, 40);
    EXPECT_GT(bound, 10 * thumbs);

    // The EQ of input 3, made before its channel: once set it shows the
    // memory and follows it.
    set("InputChannel/PEQ/On", 0, {2, 0, 0});
    ModuleThumbArgs args;
    std::unique_ptr<Widget_AbstractModuleThumb> eq(makeModuleThumb(host, kModuleEQ, args));
    ASSERT_NE(eq, nullptr);
    ASSERT_EQ(eq->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 2)), 0u);
    // The value was written before the thumbnail existed, so this reads what the memory held at
    // the time of binding. The write after it checks that later changes arrive too.
    EXPECT_EQ(eq->intValue(2), 0);  // slot 2: the EQ's on
    set("InputChannel/PEQ/On", 1, {2, 0, 0});
    EXPECT_EQ(eq->intValue(2), 1);
}

}  // namespace
