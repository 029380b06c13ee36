// The search field of the library and scene manager's panes through the real
// widget: the clear button's cross and click, Return's signals, the text
// margins kept clear of the glass and the button, right-to-left layout.

#include "LibSceneManager/ZorvanEditorSearchLineEdit.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ZORVAN::ZorvanEditorClearButton;
using ZORVAN::ZorvanEditorSearchLineEdit;

// Builds a new, shown line edit for each test. The button is found among the edit's children and
// belongs to it, so the plain pointer is good only as long as edit lives.
class ManagerSearchField : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)EdTest::app();
        edit = std::make_unique<ZorvanEditorSearchLineEdit>();
        edit->resize(240, 30);
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
        button = edit->findChild<ZorvanEditorClearButton*>();
        ASSERT_NE(button, nullptr);
    }
    std::unique_ptr<ZorvanEditorSearchLineEdit> edit;
    ZorvanEditorClearButton* button = nullptr;
};

TEST_F(ManagerSearchField, TheClearButtonDrawsItsCrossFromTwoFifthsOfItsSide)
{
    EXPECT_EQ(button->minimumSize(), QSize(22, 22));
    const struct {
        int side;
        // Where the cross starts, in whole pixels: 22 * 2 / 5 = 8 and 30 * 2 / 5 = 12.
        int c;
    } cases[] = {{22, 8}, {30, 12}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.side);
        button->setFixedSize(k.side, k.side);
        const QImage image = button->grab().toImage();
        // The background is sampled near the left edge at half height, well outside a cross that
        // starts at c.
        const QRgb ground = image.pixel(1, k.side / 2);
        const int w = k.side;
        // Both strokes' ends and the crossing point are drawn...
        for (const QPoint& p : {QPoint(k.c, k.c), QPoint(w - k.c, w - k.c), QPoint(k.c, w - k.c), QPoint(w - k.c, k.c),
                                QPoint(w / 2, w / 2)}) {
            EXPECT_NE(image.pixel(p), ground) << p.x() << "," << p.y();
        }
        // ...and nothing beyond them.
        EXPECT_EQ(image.pixel(w / 2, k.c - 3), ground);
        // With a side of 22 these two points are (5, 5) and (17, 17), three pixels outside strokes
        // that run from 8 to 14.
        EXPECT_EQ(image.pixel(k.c - 3, k.c - 3), ground);
        EXPECT_EQ(image.pixel(w - k.c + 3, w - k.c + 3), ground);
    }
}

TEST_F(ManagerSearchField, TheClearButtonSearchesOnceWithOrWithoutText)
{
    // A search is asked for by returnPressed, so the button's click must raise the same signal as
    // the Return key, also when there is no text to clear.
    QSignalSpy search(edit.get(), &QLineEdit::returnPressed);
    for (const char* text : {"kick", ""}) {
        SCOPED_TRACE(text);
        search.clear();
        edit->setText(QLatin1String(text));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        EXPECT_EQ(search.count(), 1);
        EXPECT_TRUE(edit->text().isEmpty());
    }
}

TEST_F(ManagerSearchField, ReturnFinishesTheEditBeforeTheSearch)
{
    QStringList order;
    QObject::connect(edit.get(), &QLineEdit::editingFinished, [&] { order << QStringLiteral("finished"); });
    QObject::connect(edit.get(), &QLineEdit::returnPressed, [&] { order << QStringLiteral("search"); });
    edit->setFocus();
    QTest::keyClicks(edit.get(), QStringLiteral("vox"));
    QTest::keyClick(edit.get(), Qt::Key_Return);
    ASSERT_FALSE(order.isEmpty());
    // A plain QLineEdit emits returnPressed before editingFinished. Here the edit has to be
    // finished first, so that a search handler finds the text committed.
    EXPECT_EQ(order.first(), QStringLiteral("finished"));
    EXPECT_EQ(order.count(QStringLiteral("search")), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("vox"));
}

TEST_F(ManagerSearchField, TextStaysClearOfTheGlassAndTheButtonInEitherDirection)
{
    const QMargins margins = edit->textMargins();
    EXPECT_EQ(margins.left(), edit->leftSide->sizeHint().width() + 6);
    EXPECT_EQ(margins.right(), edit->rightSide->sizeHint().width() + 6);
    // Without these two checks, side widgets with a zero size hint would satisfy the equalities
    // above with a margin of just 6.
    EXPECT_GT(margins.left(), 6);
    EXPECT_GT(margins.right(), 6);
    // Both positions are mapped into the line edit, because pos() would be relative to each
    // widget's own parent.
    const int glassX = edit->searchImage->mapTo(edit.get(), QPoint(0, 0)).x();
    const int buttonX = button->mapTo(edit.get(), QPoint(0, 0)).x();
    EXPECT_LT(glassX, buttonX);
    EXPECT_EQ(edit->searchImage->objectName(), QStringLiteral("SearchButton"));

    // Built while the application runs right to left: the glass after the
    // cross.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The direction counts at construction only. It is put back at once, before the assertions, so
    // a failing one cannot leave the application right to left for later tests.
    ZorvanEditorSearchLineEdit mirrored;
    QApplication::setLayoutDirection(Qt::LeftToRight);
    mirrored.resize(240, 30);
    mirrored.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mirrored));
    auto* cross = mirrored.findChild<ZorvanEditorClearButton*>();
    ASSERT_NE(cross, nullptr);
    EXPECT_GT(mirrored.searchImage->mapTo(&mirrored, QPoint(0, 0)).x(), cross->mapTo(&mirrored, QPoint(0, 0)).x());
}

}  // namespace
