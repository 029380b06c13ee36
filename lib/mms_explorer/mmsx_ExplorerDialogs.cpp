/*
 * Runs two dialogs that pick parameters. The first turns a node path into indexed addresses: each
 * non-empty path part gets a label and an index box, or a from/to pair, and getAddresses reads the
 * boxes back into text such as "A:0/B:2". Labels and boxes are appended in step, so one index
 * means the same level in all those lists. The second searches a tree by keyword, writes each hit
 * as a line of text, and on a double click parses that line again to add the parameter to the
 * monitoring list.
 */
#include "mmsx_ExplorerDialogs.h"

#include "mmsx_MMSExplorer.h"
#include "mmsx_MonitoringParameterList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>

namespace UI {

// ---------------------------------------------------------------------------
// Address dialog

DecideAddressDialog::DecideAddressDialog(int mode, const QString& address, const unsigned* highest,
                                         const unsigned* start, int count, QWidget* parent, int* result)
    : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("DecideAddressDialogDesign"));
    resize(491, 137);
    setWindowTitle(QCoreApplication::translate("DecideAddressDialogDesign", "DecideAddressDialog"));
    auto* grid = new QGridLayout(this);
    m_nodeLayout = new QHBoxLayout();
    m_nodeLayout->setObjectName(QStringLiteral("m_nodelayout"));
    m_rangeLayout = new QHBoxLayout();
    m_rangeLayout->setObjectName(QStringLiteral("m_numberrangelayout"));
    grid->addLayout(m_nodeLayout, 0, 0, 1, 2);
    grid->addLayout(m_rangeLayout, 1, 0, 1, 2);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    auto* pageGrid = new QGridLayout(page);
    pageGrid->setObjectName(QStringLiteral("gridLayout_2"));
    m_numberLayout = new QHBoxLayout();
    m_numberLayout->setObjectName(QStringLiteral("m_numberlayout"));
    pageGrid->addLayout(m_numberLayout, 0, 0);
    auto* page2 = new QWidget();
    page2->setObjectName(QStringLiteral("page_2"));
    auto* rangeGrid = new QGridLayout(page2);
    rangeGrid->setObjectName(QStringLiteral("gridLayout_3"));
    auto* fromLabel = new QLabel(QCoreApplication::translate("DecideAddressDialogDesign", "FROM"), page2);
    fromLabel->setObjectName(QStringLiteral("label"));
    fromLabel->setMaximumWidth(40);  // room for "FROM" in the usual fonts
    auto* toLabel = new QLabel(QCoreApplication::translate("DecideAddressDialogDesign", "TO"), page2);
    toLabel->setObjectName(QStringLiteral("label_2"));
    toLabel->setMaximumWidth(40);
    rangeGrid->addWidget(fromLabel, 0, 0);
    rangeGrid->addWidget(toLabel, 1, 0);
    m_fromLayout = new QHBoxLayout();
    m_fromLayout->setObjectName(QStringLiteral("m_fromNumberlayout"));
    m_toLayout = new QHBoxLayout();
    m_toLayout->setObjectName(QStringLiteral("m_toNumberlayout"));
    rangeGrid->addLayout(m_fromLayout, 0, 2);
    rangeGrid->addLayout(m_toLayout, 1, 2);
    // The order fixes the page numbers used by setCurrentIndex below: 0 for single numbers, 1 for
    // ranges.
    m_stack->addWidget(page);
    m_stack->addWidget(page2);
    grid->addWidget(m_stack, 2, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Without both arrays the boxes have no limits. The dialog keeps its frame but gets no labels,
    // so getAddresses returns an empty list; the code stored in result is negative as an int.
    if (highest == nullptr || start == nullptr) {
        if (result != nullptr) {
            *result = static_cast<int>(0x80000000u);
        }
        return;
    }
    // The empty text before a leading slash counts as a part: "/A/B" gives three, so count must be
    // 3. highest and start use the same numbering, so their entry 0 belongs to that empty part.
    const QStringList parts = address.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != count) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // A skipped part gets no label and no box, so levels in the build methods count labels,
        // not parts: in "/A/B", A is part 1 but level 0.
        if (parts[i].isEmpty()) {
            continue;
        }
        auto* name = new QLabel(parts[i], this);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_nodeLayout->addWidget(name);
        m_labels.push_back(name);
        // With a highest index of 0 the text is empty, but the label is still added so that ranges
        // and names stay equal in number.
        auto* range = new QLabel(highest[i] != 0 ? QStringLiteral("( 0 - %1 )").arg(highest[i]) : QString(), this);
        range->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rangeLayout->addWidget(range);
        if (mode == 1) {
            (void)addRangeBoxes(highest[i], start[i]);
        } else {
            (void)addNumberBox(highest[i], start[i]);
        }
    }
    m_stack->setCurrentIndex(mode == 1 ? 1 : 0);
    if (result != nullptr) {
        *result = 0;
    }
}

namespace {
// QSpinBox holds an int, so both values are capped at 0x7FFFFFFF before the cast; a larger one
// would turn negative. The box has no parent until the caller adds it to a layout.
QSpinBox* mmsxIndexBox(unsigned highest, unsigned start)
{
    auto* box = new QSpinBox();
    box->setAlignment(Qt::AlignRight);
    box->setRange(0, static_cast<int>(std::min<unsigned>(highest, 0x7FFFFFFFu)));
    // Must follow setRange: QSpinBox forces a value into its current range, 0 to 99 by default, so
    // a start of 500 set first would become 99.
    box->setValue(static_cast<int>(std::min<unsigned>(start, 0x7FFFFFFFu)));
    // A level with a single possible index is locked at 0, yet still supplies the ":0" of its
    // address.
    box->setEnabled(highest != 0);
    return box;
}
}  // namespace

int DecideAddressDialog::addNumberBox(unsigned highest, unsigned start)
{
    QSpinBox* box = mmsxIndexBox(highest, start);
    m_numberLayout->addWidget(box);
    m_numbers.push_back(box);
    return 0;
}

int DecideAddressDialog::addRangeBoxes(unsigned highest, unsigned start)
{
    QSpinBox* from = mmsxIndexBox(highest, start);
    QSpinBox* to = mmsxIndexBox(highest, start);
    m_fromLayout->addWidget(from);
    m_toLayout->addWidget(to);
    m_from.push_back(from);
    m_to.push_back(to);
    // Connected after the start values are set, so filling the boxes doesn't run the slots.
    connect(from, QOverload<int>::of(&QSpinBox::valueChanged), this, &DecideAddressDialog::changedFromSpinBox);
    connect(to, QOverload<int>::of(&QSpinBox::valueChanged), this, &DecideAddressDialog::changedToSpinBox);
    return 0;
}

QSpinBox* DecideAddressDialog::fromBox(int i) const
{
    return i >= 0 && i < static_cast<int>(m_from.size()) ? m_from[static_cast<std::size_t>(i)] : nullptr;
}
QSpinBox* DecideAddressDialog::toBox(int i) const
{
    return i >= 0 && i < static_cast<int>(m_to.size()) ? m_to[static_cast<std::size_t>(i)] : nullptr;
}
QSpinBox* DecideAddressDialog::numberBox(int i) const
{
    return i >= 0 && i < static_cast<int>(m_numbers.size()) ? m_numbers[static_cast<std::size_t>(i)] : nullptr;
}

// Keeps from at or below to by pulling the partner box along: raising from to 7 while to shows 3
// sets to to 7. The edited box is found by focus. setValue on the partner runs the other slot, but
// the focus is still on a from box, so that slot finds no match and returns.
void DecideAddressDialog::changedFromSpinBox(int value)
{
    const auto it = std::find(m_from.begin(), m_from.end(), focusWidget());
    if (it == m_from.end()) {
        return;
    }
    QSpinBox* to = m_to[static_cast<std::size_t>(it - m_from.begin())];
    if (to->value() < value) {
        to->setValue(value);
    }
}

void DecideAddressDialog::changedToSpinBox(int value)
{
    const auto it = std::find(m_to.begin(), m_to.end(), focusWidget());
    if (it == m_to.end()) {
        return;
    }
    QSpinBox* from = m_from[static_cast<std::size_t>(it - m_to.begin())];
    if (from->value() > value) {
        from->setValue(value);
    }
}

// Reads the boxes as they stand, whether the dialog was accepted or cancelled; telling the two
// apart is up to the caller.
QStringList DecideAddressDialog::getAddresses() const
{
    QStringList out;
    const int n = static_cast<int>(m_labels.size());
    if (n == 0) {
        return out;
    }
    if (m_mode == 1) {
        (void)buildAddresses(QString(), 0, n - 1, &out);
    } else {
        out.push_back(buildAddress(QString(), 0, n - 1));
    }
    return out;
}

// Recurses one level per call, with prefix holding the levels already fixed and the last level
// changing fastest: A 0 to 1 with B 2 to 3 gives A:0/B:2, A:0/B:3, A:1/B:2, A:1/B:3. On failure,
// addresses already in out stay there.
int DecideAddressDialog::buildAddresses(const QString& prefix, int level, int last, QStringList* out) const
{
    QSpinBox* from = fromBox(level);
    QSpinBox* to = toBox(level);
    if (level < 0 || level >= static_cast<int>(m_labels.size()) || from == nullptr || to == nullptr) {
        return static_cast<int>(0x80000000u);
    }
    // The list takes no more rows than kListRowsMax: a range of more
    // addresses (two levels of 65,535 elements make billions) stops there.
    for (int v = from->value(); v <= to->value() && out->size() < kListRowsMax; ++v) {
        const QString text = prefix + QLatin1Char('/') + m_labels[static_cast<std::size_t>(level)]->text() +
                             QLatin1Char(':') + QString::number(v);
        if (level < last) {
            if (buildAddresses(text, level + 1, last, out) < 0) {
                return static_cast<int>(0x80000000u);
            }
        } else {
            // Each level puts a slash in front of its text, so the first character of "/A:0/B:2"
            // is dropped here.
            out->push_back(text.mid(1));
        }
    }
    return 0;
}

// Follows the same path as buildAddresses with one value per level. A missing box at a deeper
// level makes the whole result empty, because the inner return value is passed up unchanged.
QString DecideAddressDialog::buildAddress(const QString& prefix, int level, int last) const
{
    QSpinBox* box = numberBox(level);
    if (level < 0 || level >= static_cast<int>(m_labels.size()) || box == nullptr) {
        return QString();
    }
    const QString text = prefix + QLatin1Char('/') + m_labels[static_cast<std::size_t>(level)]->text() +
                         QLatin1Char(':') + QString::number(box->value());
    return level < last ? buildAddress(text, level + 1, last) : text.mid(1);
}

// ---------------------------------------------------------------------------
// Search window

SearchParameterWindow::SearchParameterWindow() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("SearchParameterWindowDesign"));
    resize(708, 326);
    setFocusPolicy(Qt::NoFocus);
    const char* ctx = "SearchParameterWindowDesign";
    setWindowTitle(QCoreApplication::translate(ctx, "SearchParameterWindow"));
    auto* label = new QLabel(QCoreApplication::translate(ctx, "Keyword"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(70, 20, 101, 31);  // room for "Keyword" at 12 points
    QFont f12 = label->font();
    f12.setPointSize(12);
    label->setFont(f12);
    label->setIndent(5);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("TextBar"));
    m_text->setGeometry(180, 20, 341, 31);
    QFont f11 = m_text->font();
    f11.setPointSize(11);
    m_text->setFont(f11);
    m_search = new QPushButton(QCoreApplication::translate(ctx, "Search"), this);
    m_search->setObjectName(QStringLiteral("SearchButton"));
    m_search->setGeometry(530, 20, 81, 31);
    m_case = new QCheckBox(QCoreApplication::translate(ctx, "\u5927\u5c0f\u6587\u5b57\u306e\u533a\u5225"), this);
    m_case->setObjectName(QStringLiteral("CaseSensitivity"));
    m_case->setGeometry(180, 60, 111, 16);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("ResultView"));
    m_results->setGeometry(20, 90, 671, 221);
    connect(m_search, &QPushButton::pressed, this, &SearchParameterWindow::searchButtonPressed);
    connect(m_results, &QListWidget::itemDoubleClicked, this, &SearchParameterWindow::itemDoubleClicked);
}

void SearchParameterWindow::searchButtonPressed()
{
    m_results->clear();
    if (m_modelList == nullptr) {
        return;
    }
    const QString keyword = m_text->text();
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Visits parents before their children, collapsed branches included. An empty keyword is
    // contained in every text, so it lists the whole tree.
    for (QTreeWidgetItemIterator it(m_modelList); *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        if (!item->text(0).contains(keyword, cs)) {
            continue;
        }
        QStringList path;
        // Climbs from the hit to its top-level item, prepending each name, so the path starts with
        // the name that a double click later takes as the model.
        for (QTreeWidgetItem* p = item; p != nullptr; p = p->parent()) {
            path.prepend(p->text(0));
        }
        // itemDoubleClicked splits this line at the slashes and compares the first piece with
        // "[PRM] ", trailing space included, so the two must change together. Items with children
        // get the other tag, and a double click on them adds nothing.
        const QString head = item->childCount() == 0 ? QStringLiteral("[PRM] /") : QStringLiteral("[COL] /");
        m_results->addItem(head + path.join(QLatin1Char('/')));
    }
}

void SearchParameterWindow::itemDoubleClicked(QListWidgetItem* line)
{
    if (line == nullptr) {
        return;
    }
    QStringList parts = line->text().split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.isEmpty() || parts.first() != QLatin1String("[PRM] ")) {
        return;
    }
    parts.removeFirst();
    if (parts.isEmpty()) {
        return;
    }
    // For "[PRM] /M/A/B" the model is M, the address A/B and the depth 2. The model is taken out
    // in a statement of its own, so join and size below see only the parts after it.
    const QString model = parts.takeFirst();
    if (m_monitoringList != nullptr) {
        (void)m_monitoringList->addParameter(model, parts.join(QLatin1Char('/')), static_cast<unsigned>(parts.size()));
    }
}

}  // namespace UI
