// The band letters of the EQ page's handles (QZ6 memory, input channel 3):
// with the focus on any band every handle shows its own band's letter, and
// no handle (the focused one is raised above the others) covers another's.
#include "selch_pages_test_support.h"

#include "Main/View_SelChEQ.h"

#include "gui_PAButton.h"

#include <QImage>
#include <QVector>

#include <algorithm>

namespace {

using namespace ZORVAN;

class EqHandleLetters : public SelChPagesTest::PagesFixture {
protected:
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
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
    }
    // Where the letters stand: the HPF handle and band L share a place, band
    // L's centre at offset from the HPF handle's.
    void overlapHpfAndLow(const QPoint& offset = QPoint(24, -30))
    {
        UIWidgets::PAButton* hp = page->body().handleNamed(QStringLiteral("HP"));
        UIWidgets::PAButton* low = page->body().handleNamed(QStringLiteral("L"));
        ASSERT_NE(hp, nullptr);
        ASSERT_NE(low, nullptr);
        page->body().applyHandlePosition(low, hp->geometry().center() + offset);
        page->body().placeHandle(low);
        deliver();
        settle();
        ASSERT_TRUE(hp->geometry().intersects(low->geometry()));
    }

    ZorvanChInfo channel{ZorvanChInfo::kInput, 2};
    View_SelChEQ* page = nullptr;
};

// Each handle's text is its band's letter, with the focus on any band and on
// none; the letters stand on a layer above every handle, and no visible
// handle's letter is overlapped by another's.
TEST_F(EqHandleLetters, EveryHandleKeepsItsLetterWhateverBandHasTheFocus)
{
    overlapHpfAndLow();
    const char* const letters[] = {"HPF", "LPF", "L", "LM", "HM", "H"};
    const QList<UIWidgets::PAButton*>& handles = page->body().handles();
    ASSERT_EQ(handles.size(), 6);
    QWidget* layer = page->body().handleLetters();
    ASSERT_NE(layer, nullptr);
    QWidget* graph = page->body().graph();
    for (int focused = -1; focused < handles.size(); ++focused) {
        UIWidgets::PAButton* f = focused >= 0 ? handles[focused] : nullptr;
        if (f != nullptr && !f->isVisible()) {
            continue;
        }
        SCOPED_TRACE(f != nullptr ? f->objectName().toStdString() : std::string("no band"));
        (void)page->body().takeHandleFocus(f);
        settle();
        // The layer of letters is the topmost child of the graph.
        ASSERT_EQ(graph->children().last(), layer);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(layer->geometry(), graph->rect());
        for (int i = 0; i < handles.size(); ++i) {
            EXPECT_EQ(ZorvanEQBody::handleLetter(i), QLatin1String(letters[i]));
            if (!handles[i]->isVisible()) {
                continue;
            }
            const QRect mine = page->body().handleLetterRect(handles[i]);
            EXPECT_TRUE(handles[i]->geometry().contains(mine)) << letters[i];
            for (int j = 0; j < handles.size(); ++j) {
                if (j != i && handles[j]->isVisible()) {
                    EXPECT_FALSE(mine.intersects(page->body().handleLetterRect(handles[j])))
                        << letters[i] << " and " << letters[j];
                }
            }
        }
    }
}

// Drawn: the letters of the HPF handle read as clearly with band L focused
// over it as with the HPF handle alone (the same bright pixels in its letter
// box), and the focused band shows its own letter, not the knob's. Band L
// stands above and beside the HPF handle, then level with it, its ring
// running through the middle of "HPF".
TEST_F(EqHandleLetters, TheFocusedHandleHidesNoOtherLetter)
{
    QWidget* graph = page->body().graph();
    UIWidgets::PAButton* hp = page->body().handleNamed(QStringLiteral("HP"));
    UIWidgets::PAButton* low = page->body().handleNamed(QStringLiteral("L"));
    // The bright (letter) pixels of a box of the graph, as a mask, and
    // their count.
    const auto letterMask = [&](const QRect& box) {
        const QImage image = graph->grab().toImage();
        QVector<bool> mask;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                mask << (c.red() > 200 && c.green() > 200 && c.blue() > 200);
            }
        }
        return mask;
    };
    const auto bright = [&](const QRect& box) { return int(letterMask(box).count(true)); };
    // Alone: band L far away, HPF focused.
    (void)page->body().takeHandleFocus(hp);
    settle();
    const QRect hpfBox = page->body().handleLetterRect(hp);
    const int alone = bright(hpfBox);
    ASSERT_GT(alone, 10);
    for (const QPoint& offset : {QPoint(24, -30), QPoint(hp->width() * 3 / 8, 0)}) {
        SCOPED_TRACE(QStringLiteral("band L at %1, %2 from the HPF").arg(offset.x()).arg(offset.y()).toStdString());
        ASSERT_NO_FATAL_FAILURE(overlapHpfAndLow(offset));
        (void)page->body().takeHandleFocus(low);
        settle();
        ASSERT_EQ(page->body().focusedHandle(), low);
        EXPECT_GE(bright(page->body().handleLetterRect(hp)), alone * 9 / 10);
        const QRect lowBox = page->body().handleLetterRect(low);
        const QVector<bool> focusedLetter = letterMask(lowBox);
        EXPECT_GT(focusedLetter.count(true), 5);
        // The focused band's letter is the one it shows unfocused (its
        // band's, not the knob's F, G or Q): the same pixels, to a few.
        (void)page->body().takeHandleFocus(hp);
        settle();
        const QVector<bool> plainLetter = letterMask(lowBox);
        ASSERT_EQ(plainLetter.size(), focusedLetter.size());
        int differing = 0;
        for (int i = 0; i < plainLetter.size(); ++i) {
            differing += plainLetter[i] != focusedLetter[i] ? 1 : 0;
        }
        EXPECT_LE(differing, std::max(2, int(plainLetter.count(true)) / 10));
    }
}

}  // namespace
