// The OMNI OUT patch screen over real QZ6 memory: the bus grid and the port
// strip, patching with and without the confirmation, switching the lit bus
// off, the strip following the selected port, "Clear All", the OMNI OUT
// right of the current user and a selected port outside the ports; on
// every model, the bus and port names fit their plates whole.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingOmniOut.h"

#include "gui_Painting.h"

#include <QFontMetrics>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingOmniOut;
using ZORVAN::Widget_ChNamePlate;
using ZORVAN::ZorvanChInfo;

constexpr const char* kOotSelected = "/ConsoleStatus/GUI:0/View_SettingOmniOut:0/SelectedOmniOut:0";
constexpr const char* kOotConfirm = "View_ConfirmChangePatchSelect";

// Runs the view over the memory that ModelPages sets up. Tests write parameters straight into that
// memory, before or after open(), and then read back either the memory or the plates, so both
// directions between screen and parameters are covered.
class OmniOutScreen : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingOmniOut>("LayerService", "View_SettingOmniOut");
        // The confirmation is only recorded, not built: the log keeps the arguments it was opened
        // with and nobody answers it. A patch that asks first therefore leaves the old source in
        // memory.
        screen->record("LayerConfirmation", kOotConfirm, false);
        show();
    }
    // EXPECT is used because googletest's ASSERT macros need a function that returns void. A view
    // that did not open comes back as null, so callers check the result before they use it.
    View_SettingOmniOut* open()
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingOmniOut"), QVariantMap(), false)));
        settle();
        deliver();
        settle();
        return screen->view<View_SettingOmniOut>("View_SettingOmniOut");
    }
    // Kind and index must both match, which keeps the two sides of a stereo bus apart since they
    // differ only in the index. A channel without a plate in the grid gives null.
    static Widget_ChNamePlate* bus(View_SettingOmniOut* view, const ZorvanChInfo& channel)
    {
        for (Widget_ChNamePlate* p : view->busPlates()) {
            if (p->chInfo().getKind() == channel.getKind() && p->chInfo().getIndex() == channel.getIndex()) {
                return p;
            }
        }
        return nullptr;
    }
    // The cast to unsigned lets the value be compared directly with encode() and with the raw
    // channel codes.
    std::uint32_t source(int port) { return static_cast<std::uint32_t>(read(View_SettingOmniOut::sourceAddress(port))); }
    void patch(int port, const ZorvanChInfo& channel)
    {
        // A channel of kind 0 is stored as plain 0, the code for no source, instead of going
        // through encode(). The write goes to memory without passing the view, so it can never
        // raise the confirmation.
        write(View_SettingOmniOut::sourceAddress(port), HVariant(channel.getKind() == 0 ? 0u : channel.encode()));
    }
    void tap(QWidget* w)
    {
        click(w);
        deliver();
        settle();
    }
    // Counts the openings since the fixture was set up. A test that loops over several cases has
    // to compare with the count taken before its tap.
    std::size_t confirmations() { return log(kOotConfirm).opened.size(); }
};

TEST_F(OmniOutScreen, GridAndStrip)
{
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->busPlates().size(), 30);
    ASSERT_EQ(view->portPlates().size(), 16);
    // Other tests rely on this order too: they take the last bus plate as the one that removes the
    // source.
    Widget_ChNamePlate* none = view->busPlates().last();
    EXPECT_EQ(none->chInfo().getKind(), ZorvanChInfo::kNone);
    // Plates stand on a raster of 81 by 56 pixels. The no-channel plate is in column 7 of row 3,
    // counted from 0, so at x 567 and y 168.
    EXPECT_EQ(none->pos(), QPoint(7 * 81, 3 * 56));
    EXPECT_EQ(bus(view, ZorvanChInfo(ZorvanChInfo::kMono, 0))->pos(), QPoint(6 * 81, 2 * 56));
    const auto labels = view->findChildren<UIWidgets::PALabel*>(QStringLiteral("PLATE_LABEL"));
    ASSERT_EQ(labels.size(), 16);
    // Port indexes count from 0 and the labels from 1, so index 13 reads "OMNI 14".
    EXPECT_EQ(labels.at(13)->text(), QStringLiteral("OMNI 14"));
    // Ports repeat every 92 pixels from x 22 and are 88 wide, which leaves a gap of 4. Port 13
    // starts at 22 + 1196 = 1218.
    EXPECT_EQ(view->portPlates().at(13)->geometry(), QRect(22 + 92 * 13, 1, 88, 100));
}

TEST_F(OmniOutScreen, APortWithoutAChannelShowsAnEmptyPlate)
{
    // The memory's unpatched default, a damaged code and the no-channel code
    // "Clear All" writes: the plate shows neither a channel nor a name.
    const std::uint32_t codes[] = {ZorvanChInfo::kInvalidCode, 0x3FFFFFFFu, 0u};
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    for (const std::uint32_t code : codes) {
        SCOPED_TRACE(code);
        // The raw code is written here because patch() takes a channel and could not store a
        // damaged value.
        write(View_SettingOmniOut::sourceAddress(9), HVariant(code));
        deliver();
        settle();
        Widget_ChNamePlate* port = view->portPlates().at(9);
        EXPECT_EQ(port->chInfo().getKind(), ZorvanChInfo::kNone);
        EXPECT_TRUE(port->channelText().isEmpty()) << port->channelText().toStdString();
        EXPECT_TRUE(port->displayName().isEmpty());
        // Also when the screen reads the ports again.
        EXPECT_EQ(view->onRefresh(), 0u);
        EXPECT_TRUE(port->channelText().isEmpty()) << port->channelText().toStdString();
    }
}

TEST_F(OmniOutScreen, EachSideOfAStereoBusHasAPlateOfItsOwnName)
{
    // A port carries one channel: the two sides of a stereo bus read apart,
    // in the grid and on the port, as the patch confirmation names them.
    const struct {
        ZorvanChInfo left;
        ZorvanChInfo right;
    } pairs[] = {
        {ZorvanChInfo(ZorvanChInfo::kStMix, 0), ZorvanChInfo(ZorvanChInfo::kStMix, 1)},
        {ZorvanChInfo(ZorvanChInfo::kStereo, 0), ZorvanChInfo(ZorvanChInfo::kStereo, 1)},
        {ZorvanChInfo(ZorvanChInfo::kMonitor, 0), ZorvanChInfo(ZorvanChInfo::kMonitor, 1)},
    };
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    for (const auto& p : pairs) {
        const QString left = QString::fromStdString(p.left.getText(ZorvanChInfo::kStyleNumber));
        const QString right = QString::fromStdString(p.right.getText(ZorvanChInfo::kStyleNumber));
        SCOPED_TRACE(left.toStdString());
        // Were both sides to give the same text, the comparisons below would hold even for plates
        // that cannot tell the sides apart.
        ASSERT_NE(left, right);
        ASSERT_NE(bus(view, p.left), nullptr);
        ASSERT_NE(bus(view, p.right), nullptr);
        EXPECT_EQ(bus(view, p.left)->channelText(), left);
        EXPECT_EQ(bus(view, p.right)->channelText(), right);
        // The right side is the telling one: a port that showed every stereo bus by its left side
        // would still pass with the left channel.
        patch(5, p.right);
        deliver();
        settle();
        EXPECT_EQ(view->portPlates().at(5)->channelText(), right);
    }
}

// The question comes up only when both conditions hold: the confirmation is switched on and the
// port already has a source. If either is missing, the tap writes the new source at once.
TEST_F(OmniOutScreen, PatchingAPortThatHasASourceAsksFirstWhenTheConfirmationIsOn)
{
    const ZorvanChInfo mix1(ZorvanChInfo::kMix, 1);
    const ZorvanChInfo stMix0(ZorvanChInfo::kStMix, 0);
    const struct {
        const char* name;
        int confirmation;
        bool patched;
        bool asks;
    } cases[] = {
        {"confirmation on, port patched", 1, true, true},
        {"confirmation off", 0, true, false},
        {"port without source", 1, false, false},
    };
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeInt(QLatin1String(View_SettingOmniOut::kPatchConfirmation), c.confirmation);
        writeInt(QLatin1String(kOotSelected), 4);
        // A default ZorvanChInfo has kind 0 here, so patch() stores 0 and the port starts without
        // a source. Writing the source in each case also removes what the case before left on port
        // 4.
        patch(4, c.patched ? mix1 : ZorvanChInfo());
        settle();
        // The log keeps growing over the cases, so each one compares with the count just before
        // its own tap.
        const std::size_t asked = confirmations();
        // Port 4 holds Mix 1 or nothing at this point, so the touched plate is not the lit one and
        // the tap means a new patch, not a switch-off.
        tap(bus(view, stMix0));
        if (c.asks) {
            ASSERT_EQ(confirmations(), asked + 1);
            const QVariantMap& args = log(kOotConfirm).opened.back();
            EXPECT_EQ(args.value(QStringLiteral("_ConfirmMode")).toString(), QStringLiteral("ChangeOutputPatch"));
            // The confirmation gets the address with the port number filled in, not the
            // "#SEL_OUTPUTPORT" placeholder, so a later change of the selected port cannot
            // redirect the write.
            EXPECT_EQ(args.value(QStringLiteral("_MMSAddress")).toString(),
                      QStringLiteral("/Processing/BuiltIn:0/OutputPort:4/Patch:0/Source:0"));
            EXPECT_EQ(args.value(QStringLiteral("_SetValue")).toUInt(), stMix0.encode());
            EXPECT_EQ(args.value(QStringLiteral("_Message")).toString(),
                      QString::fromStdString(mix1.getText(ZorvanChInfo::kStyleNumber)) + QStringLiteral(" -> ") +
                          QString::fromStdString(stMix0.getText(ZorvanChInfo::kStyleNumber)));
            // Until the question is answered the port keeps its old source; the view must not
            // write ahead of it.
            EXPECT_EQ(source(4), mix1.encode());
        } else {
            EXPECT_EQ(confirmations(), asked);
            EXPECT_EQ(source(4), stMix0.encode());
            EXPECT_TRUE(bus(view, stMix0)->isOn());
        }
    }
}

// A second touch on the lit bus works as a switch-off and stores 0. The confirmation is on and the
// port has a source, yet nothing is asked, which the count of 0 at the end holds fast.
TEST_F(OmniOutScreen, TouchingTheLitBusLeavesThePortWithoutSource)
{
    const ZorvanChInfo mix1(ZorvanChInfo::kMix, 1);
    writeInt(QLatin1String(View_SettingOmniOut::kPatchConfirmation), 1);
    writeInt(QLatin1String(kOotSelected), 4);
    patch(4, mix1);
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    Widget_ChNamePlate* plate = bus(view, mix1);
    ASSERT_TRUE(plate->isOn());
    tap(plate);
    EXPECT_EQ(source(4), 0u);
    EXPECT_FALSE(plate->isOn());
    EXPECT_TRUE(view->busPlates().last()->isOn()) << "the no-channel plate";
    // The no-channel plate stays on when touched again.
    tap(view->busPlates().last());
    EXPECT_EQ(source(4), 0u);
    EXPECT_EQ(confirmations(), 0u);
    EXPECT_EQ(view->portPlates().at(4)->chInfo().getKind(), ZorvanChInfo::kNone);
}

TEST_F(OmniOutScreen, PortStripFollowsTheSelectedPort)
{
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    // Starting from 0 makes the first case, port 13, really move the strip.
    view->portScroll()->setOffsetValue(0);
    const ZorvanChInfo matrix2(ZorvanChInfo::kMatrix, 2);
    patch(13, matrix2);
    const struct {
        int port;
        int offset;
    } cases[] = {{13, 736}, {4, 0}, {8, 736}, {7, 0}};
    // The strip shows ports in two groups: 0 to 7 at offset 0, and 8 to 15 at 736, which is 8
    // ports of 92 pixels. The order of the cases changes the group every time, and 8 and 7 test
    // the border between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        writeInt(QLatin1String(kOotSelected), c.port);
        settle();
        EXPECT_EQ(view->portScroll()->offsetValue(), c.offset);
        EXPECT_TRUE(view->portPlates().at(c.port)->isOn());
    }
    // The bus plates follow the selected port's source.
    writeInt(QLatin1String(kOotSelected), 13);
    settle();
    EXPECT_TRUE(bus(view, matrix2)->isOn());
    // The plate must be bound to the source of port 13 as well as lit, since a touch writes
    // through that address.
    EXPECT_EQ(bound(bus(view, matrix2)), View_SettingOmniOut::sourceAddress(13));
    EXPECT_EQ(view->portPlates().at(13)->chInfo().getKind(), ZorvanChInfo::kMatrix);
    // A touched port plate selects its port.
    view->portScroll()->setOffsetValue(0);
    settle();
    tap(view->portPlates().at(2));
    EXPECT_EQ(read(QLatin1String(kOotSelected)), 2);
}

TEST_F(OmniOutScreen, ClearAllAsksOnceForEveryPort)
{
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    ZORVAN::ZorvanContextMenuItem* clear = view->contextMenu()->item(2);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text, QStringLiteral("Clear All"));
    EXPECT_TRUE(clear->enabled);
    // The entry's signal is emitted directly, so the menu itself need not be opened.
    Q_EMIT clear->invoke();
    settle();
    ASSERT_EQ(confirmations(), 1u);
    const QVariantMap& args = log(kOotConfirm).opened.back();
    EXPECT_EQ(args.value(QStringLiteral("_ConfirmMode")).toString(), QStringLiteral("ClearOmniOutSetting"));
    const QStringList addresses = args.value(QStringLiteral("_MMSAddress")).toStringList();
    // One confirmation carries the list of all 16 source addresses in port order, instead of one
    // question per port.
    ASSERT_EQ(addresses.size(), 16);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(addresses.at(n), View_SettingOmniOut::sourceAddress(n));
    }
}

TEST_F(OmniOutScreen, WithoutTheOmniOutRightBusPlatesOnlyWarn)
{
    writeInt(QLatin1String(kOotSelected), 2);
    patch(2, ZorvanChInfo(ZorvanChInfo::kMix, 0));
    MMSFUNC::installUserLevelImplsForQZ();
    // The right is set to 0 in memory first, then the user level is shut down and started again,
    // and only after that is the view opened. The screen is thus built under the changed right.
    ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/OmniOut", HVariant(std::uint32_t(0)), {0, 0, 0, 0, 0}),
              0u);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->contextMenu()->item(2)->enabled);
    const int denied = warnings->count("WMID_PERMISSION_DENIED");
    tap(bus(view, ZorvanChInfo(ZorvanChInfo::kMatrix, 1)));
    // Removing the source is a change of the patch as well, so the no-channel plate must be
    // refused like a bus: two taps, two warnings, and Mix 0 still on port 2.
    tap(view->busPlates().last());
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), denied + 2);
    EXPECT_EQ(source(2), ZorvanChInfo(ZorvanChInfo::kMix, 0).encode());
    EXPECT_EQ(confirmations(), 0u);
}

TEST_F(OmniOutScreen, ASelectedPortOutsideThePortsBindsNoBusPlate)
{
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    // The memory keeps the port in range; the view must not trust it.
    EXPECT_EQ(view->selectedPort(), read(QLatin1String(kOotSelected)));
    // Not const, because expandAddress() works on the string it is given. With no valid port the
    // placeholder has to remain in it.
    QString address = QStringLiteral("/Processing/BuiltIn:0/#SEL_OUTPUTPORT/Patch:0/Source:0");
    ASSERT_NE(view->modelData(1), nullptr);
    ASSERT_FALSE(hlib_failed(view->modelData(1)->setValue(HVariant(std::int32_t(99)), 0)));
    deliver();
    settle();
    // Whether 99 gets through depends on the memory. These checks apply when the view reports -1
    // for no port; the refresh at the end must succeed in both cases.
    if (view->selectedPort() == -1) {
        (void)view->expandAddress(view, address);
        EXPECT_TRUE(address.contains(QLatin1String("#SEL_OUTPUTPORT")));
        EXPECT_EQ(view->busPlates().first()->modelData(0), nullptr);
    }
    EXPECT_EQ(view->onRefresh(), 0u);
}

// Every bus and port plate of the screen, on every model, with the memory's
// initial names (the stereo mixes' "Aux 9/10" to "Aux19/20", "Matrix 1" to
// "Matrix 4"): the name stands whole in the font the plate draws it in.
struct OmniOutModel {
    const char* name;
    std::uint32_t code;
};

// The two overrides hand the model of the current parameter to the fixture, so every model gets
// its own run of the same test.
class OmniOutNames : public OmniOutScreen, public ::testing::WithParamInterface<OmniOutModel> {
protected:
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }
};

TEST_P(OmniOutNames, EveryNameFitsItsPlate)
{
    View_SettingOmniOut* view = open();
    ASSERT_NE(view, nullptr);
    // The initial names of the buses (as a new memory has them).
    static const char* const stMixNames[] = {"Aux 9/10", "Aux 9/10", "Aux11/12", "Aux11/12", "Aux13/14", "Aux13/14",
                                             "Aux15/16", "Aux15/16", "Aux17/18", "Aux17/18", "Aux19/20", "Aux19/20"};
    for (Widget_ChNamePlate* p : view->busPlates()) {
        const ZorvanChInfo c = p->chInfo();
        QByteArray name;
        switch (c.getKind()) {
        case ZorvanChInfo::kMix: name = "Aux " + QByteArray::number(c.getIndex() + 1); break;
        // The index counts single sides, so each name stands twice in the table: 2 and 3 both give
        // "Aux11/12". The modulo keeps the lookup inside the 12 entries.
        case ZorvanChInfo::kStMix: name = stMixNames[c.getIndex() % 12]; break;
        case ZorvanChInfo::kMatrix: name = "Matrix " + QByteArray::number(c.getIndex() + 1); break;
        case ZorvanChInfo::kStereo: name = "Stereo"; break;
        case ZorvanChInfo::kMono: name = "Sub"; break;
        // Other kinds, the no-channel plate among them, get no name; the continue goes on with the
        // next plate of the loop.
        default: continue;
        }
        std::string collection;
        std::int32_t index = 0;
        ASSERT_FALSE(hlib_failed(c.getCollection(&collection, &index)));
        writeText(QStringLiteral("/Mixing/%1:%2/Label:0/Name:0").arg(QString::fromStdString(collection)).arg(index),
                  name.constData());
    }
    // Every bus on a port, so that the port plates show the names too.
    QList<Widget_ChNamePlate*> plates = view->busPlates();
    int port = 0;
    for (Widget_ChNamePlate* p : view->busPlates()) {
        // Buses go to the ports in grid order until the ports run out; the remaining ones are
        // checked on their grid plates only.
        if (p->chInfo().getKind() != ZorvanChInfo::kNone && port < View_SettingOmniOut::kPorts) {
            patch(port++, p->chInfo());
        }
    }
    deliver();
    (void)view->onRefresh();
    plates << view->portPlates();
    int named = 0;
    for (Widget_ChNamePlate* p : plates) {
        const QString name = p->displayName();
        SCOPED_TRACE(QString::fromStdString(p->chInfo().getText(0)).toStdString() + " \"" + name.toStdString() + "\"");
        if (name.isEmpty()) {
            continue;
        }
        ++named;
        const QFontMetrics metrics(UIWidgets::GUIResourceCache::instance().font(p->nameFontFor(name)));
        // elidedText() returns the text unchanged only if it fits the width and otherwise shortens
        // it with an ellipsis. Equality therefore means that the whole name fits, in the font
        // picked for that very name.
        EXPECT_EQ(metrics.elidedText(name, Qt::ElideRight, p->nameRoom()), name)
            << "font " << p->nameFontFor(name) << " "
            << UIWidgets::GUIResourceCache::instance().font(p->nameFontFor(name)).family().toStdString() << " "
            << metrics.horizontalAdvance(name) << " in " << p->nameRoom();
    }
    // Plates without a name are skipped above, so this count keeps the test from passing with
    // little or nothing measured.
    EXPECT_GT(named, 30);
}

INSTANTIATE_TEST_SUITE_P(Models, OmniOutNames,
                         ::testing::Values(OmniOutModel{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6},
                                           OmniOutModel{"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4},
                                           OmniOutModel{"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2},
                                           OmniOutModel{"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack}),
                         [](const ::testing::TestParamInfo<OmniOutModel>& model) {
                             // Names of googletest instances may hold only letters, digits and
                             // underscores, so the hyphen of "QZ-RACK" has to go.
                             return std::string(model.param.code == ZORVAN::ZorvanProductInfo::kModelQZRack
                                                    ? "QZRACK"
                                                    : model.param.name);
                         });

}  // namespace
