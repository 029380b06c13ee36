// Help > About and Help > Legal: the modal dialogs over the main window.

#include "Dialogs/ZorvanEditorModalDlg.h"

#include "ZorvanClientGUI.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorWindowPlacement.h"
#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "ZorvanLicences.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList dlgParagraphs(QTextEdit* edit)
{
    QStringList out;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        out << b.text();
    }
    return out;
}

TEST(LegalText, MarkersBecomeHeadingsSeparatorsAndIndentedLines)
{
    (void)EdTest::app();
    QTextEdit edit;
    ZORVAN::ZorvanEditorLegalDlg::appendLicenceText(&edit, "##* TITLE\nbody line\n\n##--\n##*x\nlast");
    const QStringList expected = {"TITLE", "   body line", "   ", QString(80, QLatin1Char('-')), "   ##*x",
                                  "   last"};
    EXPECT_EQ(dlgParagraphs(&edit), expected);
    // A second text continues with new paragraphs.
    ZORVAN::ZorvanEditorLegalDlg::appendLicenceText(&edit, "##* NEXT\n");
    EXPECT_EQ(dlgParagraphs(&edit).size(), 7);
    EXPECT_EQ(dlgParagraphs(&edit).last(), QStringLiteral("NEXT"));

    // A line-feed is looked for within 256 characters only.
    // Past it the rest of the text is appended as it is: its lines are
    // not indented.
    struct Row {
        const char* name;
        int length;
        const char* second;
    };
    const Row rows[] = {{"255 characters", 255, "   next"}, {"256 characters", 256, "next"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QTextEdit long1;
        ZORVAN::ZorvanEditorLegalDlg::appendLicenceText(&long1, QByteArray(r.length, 'a') + "\nnext\nthird");
        const QStringList got = dlgParagraphs(&long1);
        ASSERT_EQ(got.size(), 3);
        EXPECT_EQ(got.at(0), QStringLiteral("   ") + QString(r.length, QLatin1Char('a')));
        EXPECT_EQ(got.at(1), QLatin1String(r.second));
    }
}

class EditorDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        // A screen with room for the dialogs' own sizes (the offscreen
        // platform's is 800 x 600).
        ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride({QRect(0, 0, 1920, 1080)});
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        window = gui->mainWindow();
        ASSERT_NE(window, nullptr);
        // The window shown and active before a dialog comes up over it.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        gui.reset();
        ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride({});
        ZORVAN::ZorvanEditorSeams::reset();
    }
    bool helpMenuEnabled() const
    {
        QAction* legal = window->action(QStringLiteral("actionLegal"));
        return legal != nullptr && legal->isEnabled();
    }
    EdTest::Session session;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    ZORVAN::ZorvanClientWindow* window = nullptr;
};

TEST_F(EditorDialogs, LegalOpensAtTheTopAndBlocksTheEditorWhileOpen)
{
    ASSERT_TRUE(gui->inputEnabled());
    ASSERT_TRUE(helpMenuEnabled());
    bool checked = false;
    // Runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<ZORVAN::ZorvanEditorLegalDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("ZorvanEditorLegalDlg"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Legal"));
        EXPECT_EQ(dlg->minimumSize(), QSize(500, 600));
        EXPECT_TRUE(dlg->isSizeGripEnabled());
        EXPECT_FALSE(dlg->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QTextEdit* text = dlg->textEdit();
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->minimum());
        const QStringList lines = dlgParagraphs(text);
        ASSERT_GT(lines.size(), 100);
        EXPECT_EQ(lines.first(), QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE"));
        EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("   ")));
        EXPECT_TRUE(lines.contains(QString(80, QLatin1Char('-'))));
        EXPECT_TRUE(lines.contains(QStringLiteral("The MIT License (MIT)")));
        for (const QString& l : lines) {
            EXPECT_FALSE(l.startsWith(QLatin1String("##"))) << l.toStdString();
        }
        // Every paragraph stays one line: the texts' own breaks, no others.
        EXPECT_EQ(text->lineWrapMode(), QTextEdit::NoWrap);
        int wrapped = 0;
        for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
            wrapped += b.layout() != nullptr && b.layout()->lineCount() > 1 ? 1 : 0;
        }
        EXPECT_EQ(wrapped, 0);
        EXPECT_GE(dlg->width(), 500);
        // While open: no console input, File, Setup and Help disabled.
        EXPECT_FALSE(gui->inputEnabled());
        EXPECT_FALSE(helpMenuEnabled());
        checked = true;
        dlg->okButton()->click();
    });
    window->onMenuLegal();
    EXPECT_TRUE(checked);
}

TEST_F(EditorDialogs, AboutShowsTheVersionOverItsPicture)
{
    dctest::ProductSetup product(true);
    ASSERT_EQ(product.loadResult, 0u);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<ZORVAN::ZorvanEditorAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(dlg->size(), QSize(657, 251));
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
        EXPECT_FALSE(dlg->isSizeGripEnabled());
        EXPECT_TRUE(dlg->isModal());
        EXPECT_TRUE(QRegExp(QStringLiteral("V[0-9]+\\.[0-9]{2}.?|------")).exactMatch(dlg->versionText()))
            << dlg->versionText().toStdString();
        EXPECT_FALSE(gui->inputEnabled());
        checked = true;
        dlg->reject();  // Escape or the close button
    });
    window->onMenuAbout();
    EXPECT_TRUE(checked);
    // The main window active again gives the input back.
    window->activateWindow();
    EXPECT_TRUE(EdTest::waitFor([&] { return gui->inputEnabled(); }));
    EXPECT_TRUE(helpMenuEnabled());
}

// On a small screen (1024 x 600 under a panel) both dialogs open within its
// available area: About at its own size, Legal shorter than its usual 600
// pixels.
TEST_F(EditorDialogs, AboutAndLegalOpenWithinASmallScreen)
{
    dctest::ProductSetup product(true);
    ASSERT_EQ(product.loadResult, 0u);
    const QRect area(0, 27, 1024, 573);
    ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride({area});
    QStringList seen;
    const auto check = [&](const char* name) {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr) << name;
        EXPECT_TRUE(area.contains(dlg->frameGeometry()))
            << name << " at " << dlg->x() << "," << dlg->y() << " " << dlg->width() << "x" << dlg->height();
        seen << QLatin1String(name) + QStringLiteral(" ") + QString::number(dlg->width()) + QLatin1Char('x') +
                    QString::number(dlg->height());
        qobject_cast<QDialog*>(dlg)->reject();
    };
    QTimer::singleShot(0, [&] { check("About"); });
    window->onMenuAbout();
    QTimer::singleShot(0, [&] { check("Legal"); });
    window->onMenuLegal();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.first(), QStringLiteral("About 657x251"));
}

}  // namespace
