// The band letters of the EQ page's handles (QZ6 memory, input channel 3),
// as the graph draws them: with the focus on any band every handle shows
// its own band's letter, the same as when no band has the focus, the
// focused handle (raised above the others) covers no letter of a handle it
// lies over, and handles at one place each keep a letter of their own,
// none drawn over another.
#include "selch_pages_test_support.h"

#include "Main/View_SelChEQ.h"

#include "ZorvanResources.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "zorvangui_scenes_overlaps.h"

#include <QImage>
#include <QVector>

#include <algorithm>

namespace {

using namespace ZORVAN;

// A handle's band letter stands at the middle of its disc: the pixels
// within this distance of the handle's centre hold the letter and the
// disc's dark fill, never its coloured ring or the focus mark around it.
constexpr int kEqLetterRadius = 26;

// Band L's place apart from every other handle, from the HPF handle's centre
// (the graph's top right, between the HM and H handles).
const QPoint kEqLowApart(360, -70);

// The letter pixels of a handle as drawn: bright (all channels above 200)
// within kEqLetterRadius of a centre, row by row over the square around it.
struct EqLetterPixels {
    QVector<bool> bright;
    int dark = 0;  // pixels of the disc's dark fill
    int count() const { return int(bright.count(true)); }
    // The disc is drawn: its dark fill takes most of the middle.
    bool onDisc() const { return dark * 2 > bright.size(); }
    // Pixels bright in both.
    int kept(const EqLetterPixels& other) const
    {
        int both = 0;
        for (int i = 0; i < bright.size() && i < other.bright.size(); ++i) {
            both += bright[i] && other.bright[i] ? 1 : 0;
        }
        return both;
    }
    // Pixels bright in one and not in the other.
    int differing(const EqLetterPixels& other) const
    {
        int n = 0;
        for (int i = 0; i < bright.size() && i < other.bright.size(); ++i) {
            n += bright[i] != other.bright[i] ? 1 : 0;
        }
        return n;
    }
};

class EqHandleLetters : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        // The handles' discs and the graph are pictures of the program's
        // resources.
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        screen->add<View_SelChEQ>("LayerMain", "View_SelChEQ");
        recordPagesBut({"View_SelChEQ"});
        show();
        // HPF on near band L: the two handles overlap.
        writeAt(channel, "/PEQ:0/Bank:0/HPF:0/On:0", 1);
        writeAt(channel, "/PEQ:0/Bank:0/BandL:0/Type:0", 0);
        // The mid bands apart (they start on one place).
        writeAt(channel, "/PEQ:0/Bank:0/Band:0/Frequency:0", 4000);
        writeAt(channel, "/PEQ:0/Bank:0/Band:1/Frequency:0", 25000);
        select(channel);
        ASSERT_FALSE(hlib_failed(open("View_SelChEQ")));
        settle();
        page = screen->view<View_SelChEQ>("View_SelChEQ");
        ASSERT_NE(page, nullptr);
        hp = page->body().handleNamed(QStringLiteral("HP"));
        low = page->body().handleNamed(QStringLiteral("L"));
        ASSERT_NE(hp, nullptr);
        ASSERT_NE(low, nullptr);
    }
    // Band L's centre placed at offset from the HPF handle's.
    void placeLow(const QPoint& offset)
    {
        page->body().applyHandlePosition(low, hp->geometry().center() + offset);
        page->body().placeHandle(low);
        deliver();
        settle();
    }
    void focus(UIWidgets::PAButton* handle)
    {
        (void)page->body().takeHandleFocus(handle);
        settle();
        ASSERT_EQ(page->body().focusedHandle(), handle);
    }
    // What the graph shows now (its handles and whatever stands over them).
    QImage shown() const
    {
        QWidget* graph = page->body().graph();
        return graph->grab().toImage();
    }
    static EqLetterPixels letterPixels(const QImage& image, const QPoint& centre)
    {
        EqLetterPixels pixels;
        for (int y = -kEqLetterRadius; y <= kEqLetterRadius; ++y) {
            for (int x = -kEqLetterRadius; x <= kEqLetterRadius; ++x) {
                if (x * x + y * y > kEqLetterRadius * kEqLetterRadius) {
                    continue;
                }
                const QPoint at = centre + QPoint(x, y);
                const QColor c = image.valid(at) ? image.pixelColor(at) : QColor(Qt::black);
                pixels.bright << (c.red() > 200 && c.green() > 200 && c.blue() > 200);
                pixels.dark += c.red() < 80 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        }
        return pixels;
    }
    EqLetterPixels letterPixels(const UIWidgets::PAButton* handle) const
    {
        return letterPixels(shown(), handle->geometry().center());
    }

    ZorvanChInfo channel{ZorvanChInfo::kInput, 2};
    View_SelChEQ* page = nullptr;
    UIWidgets::PAButton* hp = nullptr;
    UIWidgets::PAButton* low = nullptr;
};

// The handles apart: with the focus on each band in turn, every shown
// handle's letter is drawn as it is with the focus on no band (the focused
// one too: its band's letter, not the knob's F, G or Q, and as bright).
TEST_F(EqHandleLetters, EveryHandleShowsItsOwnLetterWhateverBandHasTheFocus)
{
    placeLow(kEqLowApart);
    const QList<UIWidgets::PAButton*>& handles = page->body().handles();
    ASSERT_EQ(handles.size(), 6);
    (void)page->body().takeHandleFocus(nullptr);
    settle();
    ASSERT_EQ(page->body().focusedHandle(), nullptr);
    QVector<EqLetterPixels> plain;
    int shownHandles = 0;
    for (UIWidgets::PAButton* h : handles) {
        plain << letterPixels(h);
        if (h->isVisible()) {
            ++shownHandles;
            EXPECT_TRUE(plain.back().onDisc()) << h->objectName().toStdString();
            EXPECT_GT(plain.back().count(), 10) << h->objectName().toStdString();
        }
    }
    ASSERT_GE(shownHandles, 4);
    for (UIWidgets::PAButton* f : handles) {
        if (!f->isVisible()) {
            continue;
        }
        SCOPED_TRACE("focus on " + f->objectName().toStdString());
        ASSERT_NO_FATAL_FAILURE(focus(f));
        const QImage image = shown();
        for (int i = 0; i < handles.size(); ++i) {
            if (!handles[i]->isVisible()) {
                continue;
            }
            const EqLetterPixels now = letterPixels(image, handles[i]->geometry().center());
            EXPECT_LE(now.differing(plain[i]), std::max(2, plain[i].count() / 10))
                << handles[i]->objectName().toStdString() << ": " << now.count() << " letter pixels, "
                << plain[i].count() << " with no band focused";
        }
    }
}

// Band L focused over the HPF handle, above and beside it, then level with
// it (its ring running through the middle of "HPF"): the HPF letters keep
// the pixels they have with band L focused far from them, and band L shows
// its own letter there, the same as with the focus on the HPF handle.
TEST_F(EqHandleLetters, TheFocusedHandleHidesNoOtherLetter)
{
    placeLow(kEqLowApart);
    ASSERT_FALSE(hp->geometry().intersects(low->geometry()));
    ASSERT_NO_FATAL_FAILURE(focus(low));
    const EqLetterPixels alone = letterPixels(hp);
    ASSERT_TRUE(alone.onDisc());
    ASSERT_GT(alone.count(), 10);
    for (const QPoint& offset : {QPoint(24, -30), QPoint(hp->width() * 3 / 8, 0)}) {
        SCOPED_TRACE(QStringLiteral("band L at %1, %2 from the HPF").arg(offset.x()).arg(offset.y()).toStdString());
        placeLow(offset);
        ASSERT_TRUE(hp->geometry().intersects(low->geometry()));
        ASSERT_NO_FATAL_FAILURE(focus(low));
        const EqLetterPixels hpfUnder = letterPixels(hp);
        EXPECT_GE(hpfUnder.kept(alone), alone.count() * 9 / 10)
            << "HPF keeps " << hpfUnder.kept(alone) << " of its " << alone.count() << " letter pixels";
        const EqLetterPixels focusedLow = letterPixels(low);
        ASSERT_NO_FATAL_FAILURE(focus(hp));
        const EqLetterPixels plainLow = letterPixels(low);
        EXPECT_GT(plainLow.count(), 5);
        EXPECT_LE(focusedLow.differing(plainLow), std::max(2, plainLow.count() / 10))
            << "band L focused: " << focusedLow.count() << " letter pixels, " << plainLow.count() << " unfocused";
    }
}

// Handles at one place (the two mid bands on one frequency and gain, band
// L with them, as the one-knob modes and a reset leave them): every shown
// letter stands whole inside the graph, clear of every other letter, and is
// drawn there; the handle on top of the stack (the focused one) keeps its
// letter on its disc.
TEST_F(EqHandleLetters, HandlesAtOnePlaceEachKeepTheirOwnLetterClearOfTheOthers)
{
    placeLow(kEqLowApart);
    struct Row {
        const char* what;
        QStringList together;
        const char* focused;  // empty: no band focused
    };
    const Row rows[] = {
        {"the mid bands, LM focused", {QStringLiteral("LM"), QStringLiteral("HM")}, "LM"},
        {"the mid bands, HM focused", {QStringLiteral("LM"), QStringLiteral("HM")}, "HM"},
        {"the mid bands, none focused", {QStringLiteral("LM"), QStringLiteral("HM")}, ""},
        {"L and the mid bands, L focused", {QStringLiteral("L"), QStringLiteral("LM"), QStringLiteral("HM")}, "L"},
        {"L and the mid bands, HM focused", {QStringLiteral("L"), QStringLiteral("LM"), QStringLiteral("HM")}, "HM"},
    };
    ZORVAN::ZorvanEQBody& body = page->body();
    QWidget* graph = body.graph();
    const QPoint place = graph->rect().center();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QVector<UIWidgets::PAButton*> together;
        for (const QString& name : r.together) {
            UIWidgets::PAButton* h = body.handleNamed(name);
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(h->isVisible());
            body.applyHandlePosition(h, place);
            body.placeHandle(h);
            together << h;
        }
        deliver();
        settle();
        for (UIWidgets::PAButton* h : together) {
            const QPoint apart = h->geometry().center() - together.first()->geometry().center();
            ASSERT_LE(apart.manhattanLength(), 4) << h->objectName().toStdString();
        }
        UIWidgets::PAButton* focused = *r.focused != 0 ? body.handleNamed(QLatin1String(r.focused)) : nullptr;
        if (focused != nullptr) {
            ASSERT_NO_FATAL_FAILURE(focus(focused));
        } else {
            (void)body.takeHandleFocus(nullptr);
            settle();
        }
        const QImage image = shown();
        QVector<const UIWidgets::PAButton*> shownHandles;
        for (const UIWidgets::PAButton* h : body.handles()) {
            if (h->isVisible()) {
                shownHandles << h;
            }
        }
        for (int i = 0; i < shownHandles.size(); ++i) {
            const std::string name = shownHandles[i]->objectName().toStdString();
            const QRect letter = body.handleLetterRect(shownHandles[i]);
            EXPECT_TRUE(graph->rect().contains(letter)) << name;
            for (int j = i + 1; j < shownHandles.size(); ++j) {
                EXPECT_FALSE(letter.intersects(body.handleLetterRect(shownHandles[j])))
                    << name << " and " << shownHandles[j]->objectName().toStdString();
            }
            int bright = 0;
            for (int y = letter.top(); y <= letter.bottom(); ++y) {
                for (int x = letter.left(); x <= letter.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    bright += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
                }
            }
            EXPECT_GT(bright, 10) << name << " shows " << bright << " letter pixels";
        }
        // The handle drawn over the others (the last in the graph's stack)
        // shows its own letter on its disc.
        const UIWidgets::PAButton* top = nullptr;
        for (const QObject* o : graph->children()) {
            if (together.contains(qobject_cast<UIWidgets::PAButton*>(const_cast<QObject*>(o)))) {
                top = qobject_cast<const UIWidgets::PAButton*>(o);
            }
        }
        ASSERT_NE(top, nullptr);
        if (focused != nullptr) {
            EXPECT_EQ(top, focused);
        }
        EXPECT_LE((body.handleLetterRect(top).center() - top->geometry().center()).manhattanLength(), 2);
        // Nor does the screens' overlap check find one letter on another.
        for (const QString& f : ZgSceneOverlaps::check(page->window())) {
            EXPECT_FALSE(f.contains(QLatin1String("'HandleLetters'"))) << f.toStdString();
        }
    }
}

}  // namespace
