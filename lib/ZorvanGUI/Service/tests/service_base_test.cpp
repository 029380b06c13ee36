// The service screen base: the tool bar's service tab parameter, the layers
// an opening or closing clears, the nozzle under the tab and the close
// button, on a console screen with every layer.

#include "views_test_support.h"

#include "Service/View_AbstractService.h"

#include "ZorvanResources.h"

#include "gui_PAButton.h"

#include <QImage>
#include <QMouseEvent>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Taken from the screen class itself, so the tests read and write exactly the address that class
// publishes for its service tab.
constexpr const char* kSbtServices = ZORVAN::View_AbstractService::kServicesAddress;

// A service screen with a chosen number that counts its closeSelf calls.
template <int Number>
class SbtScreen : public ZORVAN::View_AbstractService {
public:
    // The number is set while the screen is built, so it already stands before any test can open
    // the screen.
    SbtScreen(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::View_AbstractService(info, parent)
    {
        setServiceNumber(Number);
    }
    // Counts the request first and then lets the base close as usual. The counter moves as soon as
    // the call arrives, while the layer empties later, so a test can tell a click that was never
    // heard from a close that has not run yet.
    HResult closeSelf() override
    {
        ++closeRequests;
        return ZORVAN::View_AbstractService::closeSelf();
    }
    int closeRequests = 0;
};

// Fixture with one console and a fixed set of named views. A test opens views by name, lets the
// pending events run, and then compares which view each layer holds with the value of the service
// tab parameter. The views come from two sources: SbtScreen instances run the service base under
// test, and the views added through screen->add only occupy layers that the base should clear or
// leave alone.
class ServiceBase : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before gui and screen are used.
        if (HasFatalFailure()) {
            return;
        }
        // The numbers cover both kinds of service: 5 and 2 have a tab position, 3 and 0 have none.
        addScreen<SbtScreen<5>>("LayerService", "View_TestMonitor");
        addScreen<SbtScreen<3>>("LayerService", "View_TestRack");
        addScreen<SbtScreen<0>>("LayerService", "View_TestNone");
        addScreen<SbtScreen<2>>("LayerService", "View_TestMeter");
        // A service screen on the library layer, so the base's opening and closing also run there.
        // View_TestAutoMixer below shares the layer but is not an SbtScreen.
        addScreen<SbtScreen<0>>("LayerLibrary", "View_TestLibrary");
        screen->add("LayerIncoming", "View_TestKeyboard");
        screen->add("LayerLibrarySub", "View_TestLibraryKeyboard");
        screen->add("LayerHelp", "View_TestHelp");
        screen->add("LayerLibrary", "View_TestAutoMixer");
        show();
    }
    template <class T>
    void addScreen(const char* layer, const char* name)
    {
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<T>(gui.get(), layer, name, true));
    }
    // Gives null for an unknown name, and also when the holder has no view or its view is not a
    // service screen, because a dynamic_cast of null stays null. Tests therefore assert the result
    // before they use it.
    ZORVAN::View_AbstractService* service(const char* name)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(name));
        return h != nullptr ? dynamic_cast<ZORVAN::View_AbstractService*>(h->view()) : nullptr;
    }
    // N has to be the number the screen was registered with, since each number makes a type of its
    // own. closeRequests<3>("View_TestMonitor") would give -1, because that screen is an
    // SbtScreen<5>; -1 cannot be mistaken for a screen that counted no request.
    template <int N>
    int closeRequests(const char* name)
    {
        auto* s = dynamic_cast<SbtScreen<N>*>(service(name));
        return s != nullptr ? s->closeRequests : -1;
    }
    // Settling after the opening matters because layer changes can wait in the event queue; a
    // check made straight after open could still see the old state.
    void openSettled(const char* view, const QVariantMap& args = QVariantMap())
    {
        open(view, args);
        settle();
    }
    // The writer tag of the last write of the service tab parameter.
    unsigned writerOfServices()
    {
        ModelFramework::IModelData* data = nullptr;
        if (hlib_failed(gui->modelCollection()->getModelDataByPath(
                &data, kSbtServices, static_cast<unsigned>(std::strlen(kSbtServices)))) ||
            data == nullptr) {
            // A real tag is an unsigned char and ends at 255, so this value never matches one and
            // a failed look-up fails the comparison.
            return 0xFFFFu;
        }
        unsigned char writer = 0;
        (void)data->getValue(false, &writer);
        (void)data->release();
        // The tag was copied into a local variable, so it stays readable after the release of the
        // model data.
        return writer;
    }
    // The picture of a screen as it paints itself.
    static QImage picture(QWidget* w)
    {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels. Without the fill, two pictures could differ where
        // the screen paints nothing, and the nozzle test would count that as a change.
        image.fill(Qt::black);
        w->render(&image);
        return image;
    }
    // Delivers the event straight to the widget and returns once it is handled. No window decides
    // by position who receives it, so a point outside the widget still arrives there. The argument
    // buttons names those still held after the event, which is why a release passes Qt::NoButton.
    static void sendMouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent ev(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
};

TEST_F(ServiceBase, LayerServiceScreenHoldsItsNumberWhileOpenAndClearsIncomingOnBothEnds)
{
    // Starts from a value other than the screen's 5, so the 5 read below must come from the
    // opening.
    write(kSbtServices, HVariant(std::int32_t(0)));
    openSettled("View_TestKeyboard");
    ASSERT_EQ(layerView("LayerIncoming"), QStringLiteral("View_TestKeyboard"));
    openSettled("View_TestMonitor");
    EXPECT_EQ(read(kSbtServices), 5);
    EXPECT_EQ(writerOfServices(), ZORVAN::View_AbstractService::kServicesWriteOptions);
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());

    // The opening above emptied this layer, so it is filled again to give the closing something to
    // clear.
    openSettled("View_TestKeyboard");
    ASSERT_EQ(layerView("LayerIncoming"), QStringLiteral("View_TestKeyboard"));
    close("LayerService");
    settle();
    EXPECT_EQ(read(kSbtServices), 0);
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
}

TEST_F(ServiceBase, LibraryLayerScreenWritesItsNumberOnOpeningOnlyAndClosesItsSubLayer)
{
    // 6 differs from the screen's own 0, which makes the write on opening visible.
    write(kSbtServices, HVariant(std::int32_t(6)));
    openSettled("View_TestLibrary");
    EXPECT_EQ(read(kSbtServices), 0);

    // Changed behind the open screen: if closing wrote the tab, the 2 would be lost.
    write(kSbtServices, HVariant(std::int32_t(2)));
    openSettled("View_TestLibraryKeyboard");
    openSettled("View_TestKeyboard");
    ASSERT_EQ(layerView("LayerLibrarySub"), QStringLiteral("View_TestLibraryKeyboard"));
    close("LayerLibrary");
    settle();
    EXPECT_EQ(read(kSbtServices), 2) << "a library-layer screen leaves the tab alone when it closes";
    EXPECT_TRUE(layerView("LayerLibrarySub").isEmpty());
    // Closing a library-layer screen clears its sub layer only; the incoming layer belongs to the
    // ends of a service-layer screen.
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_TestKeyboard"));
}

TEST_F(ServiceBase, ServiceLayerOpeningClosesTheLibraryLayerButALibraryOpeningKeepsTheServiceLayer)
{
    openSettled("View_TestAutoMixer");
    ASSERT_EQ(layerView("LayerLibrary"), QStringLiteral("View_TestAutoMixer"));
    openSettled("View_TestMeter");
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());
    EXPECT_EQ(read(kSbtServices), 2);

    // The reverse order: the library screen comes up while the meter screen stays open on its own
    // layer.
    openSettled("View_TestLibrary");
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_TestMeter"));
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_TestLibrary"));
}

TEST_F(ServiceBase, OnlyTheExactBookmarkReasonClosesTheHelpLayer)
{
    struct Row {
        const char* reason;
        bool closesHelp;
    };
    const Row rows[] = {{"Bookmark", true}, {"bookmark", false}, {"BOOKMARK", false}, {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        // Closes the monitor screen left by the row before, so that each row sees a real opening.
        close("LayerService");
        settle();
        openSettled("View_TestHelp");
        ASSERT_EQ(layerView("LayerHelp"), QStringLiteral("View_TestHelp"));
        QVariantMap args;
        // The empty row stands for an opening with no _Reason argument at all, not for one with an
        // empty text.
        if (row.reason[0] != '\0') {
            args.insert(QStringLiteral("_Reason"), QString::fromLatin1(row.reason));
        }
        openSettled("View_TestMonitor", args);
        EXPECT_EQ(layerView("LayerHelp").isEmpty(), row.closesHelp);
    }
}

TEST_F(ServiceBase, NozzleStandsUnderTheTabOfTheScreensNumberOnly)
{
    struct Row {
        const char* view;
        QRect nozzle;  // empty: none
    };
    // Number 5 belongs at x 555 and number 2 at x 355, the same positions nozzlePosition gives.
    // The first rectangle covers x 555 to 570 and y 0 to 11.
    const Row rows[] = {{"View_TestMonitor", QRect(555, 0, 16, 12)},
                        {"View_TestMeter", QRect(355, 0, 16, 12)},
                        {"View_TestRack", QRect()},
                        {"View_TestNone", QRect()}};
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    // A screen without a nozzle is the plain background.
    openSettled("View_TestNone");
    ASSERT_NE(service("View_TestNone"), nullptr);
    const QImage plain = picture(service("View_TestNone"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        openSettled(row.view);
        ZORVAN::View_AbstractService* s = service(row.view);
        ASSERT_NE(s, nullptr);
        const QImage image = picture(s);
        // Equal sizes keep the pixel reads from plain below within its bounds.
        ASSERT_EQ(image.size(), plain.size());
        QRect changed;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != plain.pixel(x, y)) {
                    // Grows one rectangle around all differing pixels. Differences at (556, 1) and
                    // (570, 11) alone would give QRect(556, 1, 15, 11), which lies within the
                    // monitor's nozzle.
                    changed |= QRect(x, y, 1, 1);
                }
            }
        }
        if (row.nozzle.isEmpty()) {
            EXPECT_TRUE(changed.isEmpty()) << changed.x() << "," << changed.y();
        } else {
            EXPECT_FALSE(changed.isEmpty());
            // Asks for containment, not equality, so nozzle pixels that look like the background
            // do no harm, while one stray pixel elsewhere on the screen fails the row.
            EXPECT_TRUE(row.nozzle.contains(changed)) << changed.x() << "," << changed.y() << " " << changed.width()
                                                      << "x" << changed.height();
        }
    }
}

TEST_F(ServiceBase, NozzleTableGivesNoneOutsideTheServicesThatHaveATab)
{
    using ZORVAN::View_AbstractService;
    // (-1, -1) means no nozzle. The rows take in the gap at 3 and the numbers just beyond both
    // ends, 8 and -1, besides 0.
    const std::pair<int, QPoint> rows[] = {{0, {-1, -1}},    {1, {127, 0}}, {2, {355, 0}},   {3, {-1, -1}},
                                           {4, {505, 0}},    {5, {555, 0}}, {6, {605, 0}},   {7, {716, 0}},
                                           {8, {-1, -1}},    {-1, {-1, -1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(View_AbstractService::nozzlePosition(row.first), row.second);
    }
}

TEST_F(ServiceBase, RightButtonClosesOnReleaseButNotAfterTheFingerMovedOff)
{
    openSettled("View_TestMonitor");
    ZORVAN::View_AbstractService* s = service("View_TestMonitor");
    ASSERT_NE(s, nullptr);
    UIWidgets::PAButton* button = s->rightButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->geometry(), QRect(739, 11, 50, 54));

    // In the button's own coordinates: 50 by 54 pixels give the centre (24, 26). Moving 40 to the
    // right reaches x 64, past the last column 49, so the first release falls outside.
    const QPoint centre = button->rect().center();
    sendMouse(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(button, QEvent::MouseMove, centre + QPoint(40, 0), Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, centre + QPoint(40, 0), Qt::NoButton);
    settle();
    EXPECT_EQ(closeRequests<5>("View_TestMonitor"), 0);
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_TestMonitor"));

    // A full click on the same button, which also shows that the abandoned press left nothing
    // behind that blocks the next one.
    sendMouse(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    // The close is posted: the screen still stands until events run.
    EXPECT_EQ(closeRequests<5>("View_TestMonitor"), 1);
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_TestMonitor"));
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
    EXPECT_EQ(read(kSbtServices), 0);
}

TEST_F(ServiceBase, RepeatedOpeningsLeaveOneConnectionToClose)
{
    // Three full rounds come before the opening that is clicked. If each opening added a
    // connection that closing left in place, the single click below would count four requests
    // instead of one.
    for (int i = 0; i < 3; ++i) {
        openSettled("View_TestMonitor");
        close("LayerService");
        settle();
    }
    openSettled("View_TestMonitor");
    ZORVAN::View_AbstractService* s = service("View_TestMonitor");
    ASSERT_NE(s, nullptr);
    UIWidgets::PAButton* button = s->rightButton();
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->rect().center();
    sendMouse(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    EXPECT_EQ(closeRequests<5>("View_TestMonitor"), 1);
    settle();
    EXPECT_TRUE(layerView("LayerService").isEmpty());
}

}  // namespace
