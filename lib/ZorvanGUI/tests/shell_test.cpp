// The editor shell's parts of the console GUI: the opening splash and the
// line edit's desktop edit menu.

#include "Main/View_OpeningSplash.h"
#include "Main/Widget_ZorvanLineEdit.h"

#include "gui_test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OpeningSplash, SlideListFollowsTheModelSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"01.png", "02_QZ6.png", "03_QZ4.png", "04_QZRACK.png", "x5.png", "05_QZ6.jpg"}) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto names = [&](std::uint32_t model) {
        QStringList out;
        for (const QString& p : ZORVAN::View_OpeningSplash::openingImages(dir.path(), model)) {
            out << QFileInfo(p).fileName();
        }
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(1).toStdString(), "01.png 02_QZ6.png");
    EXPECT_EQ(names(2).toStdString(), "01.png 03_QZ4.png");
    EXPECT_EQ(names(4).toStdString(), "04_QZRACK.png");
    // No model: only the plain two-digit names.
    EXPECT_EQ(names(0).toStdString(), "01.png");
}

QAction* chooseSelectAll(QMenu* menu, const QPoint&)
{
    for (QAction* a : menu->actions()) {
        if (a->text().startsWith(QLatin1String("Select All"))) {
            return a;
        }
    }
    return nullptr;
}

QStringList g_seen;
QAction* recordOnly(QMenu* menu, const QPoint&)
{
    g_seen.clear();
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            g_seen << a->text().section(QLatin1Char('\t'), 0, 0) + (a->isEnabled() ? "+" : "-");
        }
    }
    return nullptr;
}

TEST(LineEdit, EditMenuEntriesFollowTheState)
{
    (void)GuiTest::app();
    ZORVAN::Widget_ZorvanLineEdit edit;
    edit.editor()->setText(QStringLiteral("abc"));
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&recordOnly);
    EXPECT_TRUE(edit.showEditMenu(QPoint(0, 0), nullptr));
    EXPECT_EQ(g_seen.join(' ').toStdString(), "&Undo- &Redo- &Cut- &Copy- &Paste" +
                                                  std::string(g_seen.size() > 4 && g_seen.at(4).endsWith('+') ? "+" : "-") +
                                                  " Delete- Select All+");
    edit.editor()->setReadOnly(true);
    (void)edit.showEditMenu(QPoint(0, 0), nullptr);
    EXPECT_EQ(g_seen.join(' ').toStdString(), "&Copy- Select All+");

    // Choosing an entry acts on the line edit; then all is selected.
    edit.editor()->setReadOnly(false);
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&chooseSelectAll);
    (void)edit.showEditMenu(QPoint(0, 0), nullptr);
    EXPECT_EQ(edit.editor()->selectedText().toStdString(), "abc");
    edit.deleteSelectedText();
    EXPECT_TRUE(edit.editor()->text().isEmpty());
    EXPECT_FALSE(edit.isEditMenuVisible());
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(nullptr);
}

}  // namespace
