#pragma once
// The overlap check of the screenshot scenes (zorvangui_scenes_overlaps.cpp).
// Linked into a scene program it runs by itself when ZV_OVERLAP_REPORT names
// a report file; check() is the check of one window, for the tests.

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace ZgSceneOverlaps {

// Lays the text of every label under window (the framework's labels, its
// buttons with a word, Qt's labels) against the widgets painted over it and
// against its own room. Answers the findings, one line each: "overlap: ..."
// for a text that another widget puts visible pixels on, "cut: ..." for a
// text that leaves its label (up or down only for a label that scrolls its
// text through its width, whose property "marquee" is true). Pop-ups, views of other layers and fades over
// scrolled ends are not counted as covers; a view of another layer or a
// pop-up that leaves the screen usable and hides part of a text's letters
// while the rest shows is "half covered: ...". Texts that code paints and
// the words pictures carry are laid against each other as well ("text over
// text", "picture over text", "text over picture"). The labels checked are added to labels
// when given. The windows that graphics views under window show through
// proxies are checked too (their findings name them). GUI thread only;
// renders the widgets, so not from inside a paint event of the same window.
QStringList check(QWidget* window, QSet<QString>* labels = nullptr);

}  // namespace ZgSceneOverlaps
