/*
 * Builds the input, output and DCA tables of the list, one view class and one page class for each.
 * A page constructor creates one model and two views on it, a main and a frozen one, and then lets
 * the base page set them up. The view constructors run the shared construction steps, and the
 * input and output views also bind the stereo links and place link icons between neighbouring
 * rows. When the selection changes the context menu, updateMenuEntries decides which entries show,
 * and updateStLinkActions words the two link entries after the selected channel.
 */
#include "InputList/ZorvanEditorInputListTables.h"

#include "InputList/ZorvanEditorInputListDCAModel.h"
#include "InputList/ZorvanEditorInputListInputModel.h"
#include "InputList/ZorvanEditorInputListOutputModel.h"
#include "InputList/ZorvanEditorInputListTableParts.h"

#include <QAction>

namespace ZORVAN {

namespace {

// Returned where a step could not be done; 0 is the success value throughout.
constexpr HResult kIltFail = 0x80000000u;

// Called from the constructors of the concrete views, not from the base constructor, because a
// virtual call made during base construction would not reach an override. So createTitleLabels
// here lands in the input or output version, which adds its own titles to the common ones.
void iltConstruct(ZorvanEditorInputListTableView& view)
{
    (void)view.createDelegates();
    view.installScrollBars();
    view.createHeader();
    (void)view.createTitleLabels();
}

// Either action may be null, which lets the hiding path of updateStLinkActions run without
// checking them first.
void iltSetBoth(QAction* previous, QAction* next, bool previousShown, bool nextShown)
{
    if (previous != nullptr) {
        // Shown before it is enabled, because QAction does not enable an action that is hidden.
        previous->setVisible(previousShown);
        previous->setEnabled(previousShown);
    }
    if (next != nullptr) {
        next->setVisible(nextShown);
        next->setEnabled(nextShown);
    }
}

}  // namespace

// ---- input ----

ZorvanEditorInputListInputTableView::ZorvanEditorInputListInputTableView(ZorvanEditorInputListInputModel* model,
                                                                         QWidget* parent)
    : ZorvanEditorInputListTableView(model, parent)
{
    (void)bindLinks();
    // The link icons follow this call, once the delegates, scroll bars, header and titles have
    // been created.
    iltConstruct(*this);
    (void)createStLinkIcons();
}

int ZorvanEditorInputListInputTableView::columnCount() const
{
    // The cast also yields null for a null model, so -1 means "no input model" and stays distinct
    // from a model with 0 columns.
    return qobject_cast<ZorvanEditorInputListInputModel*>(m_model) != nullptr ? m_model->columnCount() : -1;
}

int ZorvanEditorInputListInputTableView::rowCount() const
{
    return qobject_cast<ZorvanEditorInputListInputModel*>(m_model) != nullptr ? m_model->rowCount() : -1;
}

QString ZorvanEditorInputListInputTableView::rowMimeKey() const
{
    // Built on the first call and handed out as a cheap shared copy afterwards. The key differs
    // between the three views.
    static const QString key = QStringLiteral("CH_INPUT_ID");
    return key;
}

HResult ZorvanEditorInputListInputTableView::createTitleLabels()
{
    HResult r = ZorvanEditorInputListTableView::createTitleLabels();
    // First and last column (both inclusive), text and label height. The titles that span several
    // columns are 15 high and the single-column ones 30; DCA, for example, covers the eight
    // columns 17 to 24.
    const struct {
        int first;
        int last;
        const char* text;
        int height;
    } extra[] = {{12, 14, "Input Select", 15}, {15, 15, "+48V", 30}, {16, 16, "HPF", 30}, {17, 24, "DCA", 15}};
    for (const auto& e : extra) {
        ZorvanEditorInputListTableLabel* label = createTitleLabel(e.first, e.last, QString::fromLatin1(e.text), e.height);
        // A label that fails does not stop the later ones; the failure is only remembered in the
        // result.
        if (label == nullptr) {
            r = kIltFail;
            continue;
        }
        // The label takes the column kind of its first column, which therefore stands for the
        // whole span.
        m_extraLabels << ExtraLabel{e.first, e.last, label, columnKind(e.first)};
    }
    return r;
}

HResult ZorvanEditorInputListInputTableView::createStLinkIcons()
{
    // Cleared first, so that a repeated call rebuilds the icons instead of adding a second set.
    clearStLinkIcons();
    if (m_model == nullptr) {
        return kIltFail;
    }
    // Looks at each row together with the one below it. With 0 or 1 rows the body does not run.
    for (int r = 0; r + 1 < m_model->rowCount(); ++r) {
        const ZorvanChInfo a = m_model->channelOf(m_model->index(r, 0));
        const ZorvanChInfo b = m_model->channelOf(m_model->index(r + 1, 0));
        // Only rows of the same kind with consecutive indices can form a pair, so the last row of
        // one block is not joined to the first of the next.
        if (a.getKind() != b.getKind() || b.getIndex() != a.getIndex() + 1) {
            continue;
        }
        const std::int32_t kind = a.getKind();
        // Inputs get an icon at every neighbouring pair, so index 1 has one towards 0 and one
        // towards 2. Stereo inputs and effect returns pair from even indices only: 0 with 1, 2
        // with 3, but not 1 with 2.
        if (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2) {
            (void)addStLinkIcon(r, a, b, false);
        } else if ((kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn) && a.getIndex() % 2 == 0) {
            (void)addStLinkIcon(r, a, b, true);
        }
    }
    updateStLinkIcon();
    (void)placeStLinkIcons();
    return 0;
}

void ZorvanEditorInputListInputTableView::updateMenuEntries(const SelectionShape& shape, const QModelIndex& index)
{
    QAction* select = action(kActSelectChannel);
    if (select == nullptr) {
        return;
    }
    // Whether the entry shows depends on the shape, whether it can be chosen on the count. The
    // link entries need shape 3 and a count of 2 together.
    select->setVisible(shape.shape == 4);
    (void)updateStLinkActions(index, shape.shape == 3 && shape.count == 2);
    select->setEnabled(shape.count == 2);
}

HResult ZorvanEditorInputListInputTableView::updateStLinkActions(const QModelIndex& index, bool show)
{
    QAction* previous = action(kActLinkPrevious);
    QAction* next = action(kActLinkNext);
    if (!show) {
        iltSetBoth(previous, next, false, false);
        return 0;
    }
    // Needed only for showing: the texts below are set on both actions without further null
    // checks.
    if (!index.isValid() || m_model == nullptr || previous == nullptr || next == nullptr) {
        return kIltFail;
    }
    const ZorvanChInfo channel = m_model->channelOf(index);
    const int i = channel.getIndex();
    const int n1 = ZorvanChInfo::getInputChannelCount();
    if (channel.getKind() == ZorvanChInfo::kInput) {
        // The first channel has no previous neighbour and the last no next one, so that entry is
        // hidden. Indices count from 0 and the texts from 1: index 4 gives "CH 4 and CH 5" and "CH
        // 5 and CH 6".
        iltSetBoth(previous, next, i != 0, i != n1 - 1);
        previous->setText(QStringLiteral("Stereo link CH %1 and CH %2").arg(i).arg(i + 1));
        next->setText(QStringLiteral("Stereo link CH %1 and CH %2").arg(i + 1).arg(i + 2));
        (void)updateStLinkChecks(channel);
    } else if (channel.getKind() == ZorvanChInfo::kInput2) {
        const int n2 = ZorvanChInfo::getInputChannel2Count();
        // The second block is numbered on from the first. With 32 channels in the first block,
        // index 2 gives v = 34 and the texts "CH 34 and 35" and "CH 35 and 36".
        const int v = i + n1;
        iltSetBoth(previous, next, i != 0, i != n2 - 1);
        previous->setText(QStringLiteral("Stereo link CH %1 and %2").arg(v).arg(v + 1));
        next->setText(QStringLiteral("Stereo link CH %1 and %2").arg(v + 1).arg(v + 2));
        (void)updateStLinkChecks(channel);
    } else {
        // Other kinds offer no link choice. This still counts as success, and the texts are reset
        // so that no channel numbers from an earlier selection stay behind.
        iltSetBoth(previous, next, false, false);
        previous->setText(QStringLiteral("Stereo link CH "));
        next->setText(QStringLiteral("Stereo link CH "));
    }
    return 0;
}

// ---- output ----

ZorvanEditorInputListOutputTableView::ZorvanEditorInputListOutputTableView(ZorvanEditorInputListOutputModel* model,
                                                                           QWidget* parent)
    : ZorvanEditorInputListTableView(model, parent)
{
    (void)bindLinks();
    iltConstruct(*this);
    (void)createStLinkIcons();
}

int ZorvanEditorInputListOutputTableView::columnCount() const
{
    return qobject_cast<ZorvanEditorInputListOutputModel*>(m_model) != nullptr ? m_model->columnCount() : -1;
}

int ZorvanEditorInputListOutputTableView::rowCount() const
{
    return qobject_cast<ZorvanEditorInputListOutputModel*>(m_model) != nullptr ? m_model->rowCount() : -1;
}

QString ZorvanEditorInputListOutputTableView::rowMimeKey() const
{
    static const QString key = QStringLiteral("CH_OUTPUT_ID");
    return key;
}

HResult ZorvanEditorInputListOutputTableView::createTitleLabels()
{
    // Unlike the input view, a missing label ends the method at once; otherwise the result of the
    // base titles is passed on.
    HResult r = ZorvanEditorInputListTableView::createTitleLabels();
    ZorvanEditorInputListTableLabel* label = createTitleLabel(12, 27, QStringLiteral("OMNI OUT"), 15);
    if (label == nullptr) {
        return kIltFail;
    }
    m_extraLabels << ExtraLabel{12, 27, label, columnKind(12)};
    return r;
}

HResult ZorvanEditorInputListOutputTableView::createStLinkIcons()
{
    clearStLinkIcons();
    if (m_model == nullptr) {
        return kIltFail;
    }
    for (int r = 0; r + 1 < m_model->rowCount(); ++r) {
        const ZorvanChInfo a = m_model->channelOf(m_model->index(r, 0));
        const ZorvanChInfo b = m_model->channelOf(m_model->index(r + 1, 0));
        if (a.getKind() != b.getKind() || b.getIndex() != a.getIndex() + 1) {
            continue;
        }
        const std::int32_t kind = a.getKind();
        const bool even = a.getIndex() % 2 == 0;
        // Mixes, matrices and kStMix pair from even indices only, while kStereo and kMonitor take
        // any two consecutive indices. The last argument is false only for mixes and matrices, the
        // kinds that updateStLinkActions offers entries for.
        if ((kind == ZorvanChInfo::kMix || kind == ZorvanChInfo::kMatrix) && even) {
            (void)addStLinkIcon(r, a, b, false);
        } else if (kind == ZorvanChInfo::kStMix && even) {
            (void)addStLinkIcon(r, a, b, true);
        } else if (kind == ZorvanChInfo::kStereo || kind == ZorvanChInfo::kMonitor) {
            (void)addStLinkIcon(r, a, b, true);
        }
    }
    updateStLinkIcon();
    (void)placeStLinkIcons();
    return 0;
}

void ZorvanEditorInputListOutputTableView::updateMenuEntries(const SelectionShape& shape, const QModelIndex& index)
{
    QAction* select = action(kActSelectChannel);
    if (select == nullptr) {
        return;
    }
    // Here shape 3 alone brings up the link entries; the count matters only for the select entry.
    select->setVisible(shape.shape == 4);
    (void)updateStLinkActions(index, shape.shape == 3);
    select->setEnabled(shape.count == 2);
}

HResult ZorvanEditorInputListOutputTableView::updateStLinkActions(const QModelIndex& index, bool show)
{
    QAction* previous = action(kActLinkPrevious);
    QAction* next = action(kActLinkNext);
    if (!show) {
        iltSetBoth(previous, next, false, false);
        return 0;
    }
    // Hiding has already returned above, so a missing index, model or action is a failure only
    // when the entries should be shown.
    if (!index.isValid() || m_model == nullptr || previous == nullptr || next == nullptr) {
        return kIltFail;
    }
    const ZorvanChInfo channel = m_model->channelOf(index);
    // The entries name mixes "AUX" and matrices "MATRIX" in full.
    const QString k = channel.getKind() == ZorvanChInfo::kMix      ? QStringLiteral("AUX")
                      : channel.getKind() == ZorvanChInfo::kMatrix ? QStringLiteral("MATRIX")
                                                                   : QString::fromLatin1(ZorvanChInfo::getKindName(
                                                                         channel.getKind(), true));
    const int i = channel.getIndex();
    if (channel.getKind() == ZorvanChInfo::kMix || channel.getKind() == ZorvanChInfo::kMatrix) {
        ZorvanChInfo partner;
        // Pairs are fixed here, so just one entry shows: "next" when the partner has the higher
        // index, otherwise "previous". If no partner is found, "previous" shows.
        const bool first = !hlib_failed(linkControl().getPartnerChannel(channel, &partner)) && partner.getIndex() > i;
        iltSetBoth(previous, next, !first, first);
        // Both occurrences of %1 are filled by the kind name. Index 0 with partner 1 shows "next"
        // and index 1 with partner 0 shows "previous", and both read "Stereo link AUX1 and AUX2".
        previous->setText(QStringLiteral("Stereo link %1%2 and %1%3").arg(k).arg(i).arg(i + 1));
        next->setText(QStringLiteral("Stereo link %1%2 and %1%3").arg(k).arg(i + 1).arg(i + 2));
        (void)updateStLinkChecks(channel);
    } else {
        iltSetBoth(previous, next, false, false);
        previous->setText(QStringLiteral("Stereo link ") + k);
        next->setText(QStringLiteral("Stereo link ") + k);
    }
    return 0;
}

// ---- DCA ----

ZorvanEditorInputListDCATableView::ZorvanEditorInputListDCATableView(ZorvanEditorInputListDCAModel* model,
                                                                     QWidget* parent)
    : ZorvanEditorInputListTableView(model, parent)
{
    // Neither link binding nor icon creation surrounds this call, unlike in the other two views.
    iltConstruct(*this);
}

int ZorvanEditorInputListDCATableView::columnCount() const
{
    return qobject_cast<ZorvanEditorInputListDCAModel*>(m_model) != nullptr ? m_model->columnCount() : -1;
}

int ZorvanEditorInputListDCATableView::rowCount() const
{
    return qobject_cast<ZorvanEditorInputListDCAModel*>(m_model) != nullptr ? m_model->rowCount() : -1;
}

QString ZorvanEditorInputListDCATableView::rowMimeKey() const
{
    static const QString key = QStringLiteral("CH_DCA_ID");
    return key;
}

// ---- pages ----

ZorvanEditorInputListInputTablePage::ZorvanEditorInputListInputTablePage(QWidget* parent)
    : ZorvanEditorInputListPage(parent)
{
    // Called here and not in the base constructor, where the override could not be reached yet.
    // The views must exist before setupViews runs.
    if (!hlib_failed(createModelAndViews())) {
        (void)setupViews();
    }
}

HResult ZorvanEditorInputListInputTablePage::createModelAndViews()
{
    // One model serves both views, so the main and the frozen part show the same rows and data. It
    // is created first because the view constructors take it.
    auto* model = new ZorvanEditorInputListInputModel(this);
    m_model = model;
    m_mainView = new ZorvanEditorInputListInputTableView(model, this);
    m_frozenView = new ZorvanEditorInputListInputTableView(model, this);
    return 0;
}

ZorvanEditorInputListOutputTablePage::ZorvanEditorInputListOutputTablePage(QWidget* parent)
    : ZorvanEditorInputListPage(parent)
{
    if (!hlib_failed(createModelAndViews())) {
        (void)setupViews();
    }
}

HResult ZorvanEditorInputListOutputTablePage::createModelAndViews()
{
    auto* model = new ZorvanEditorInputListOutputModel(this);
    m_model = model;
    m_mainView = new ZorvanEditorInputListOutputTableView(model, this);
    m_frozenView = new ZorvanEditorInputListOutputTableView(model, this);
    return 0;
}

ZorvanEditorInputListDCATablePage::ZorvanEditorInputListDCATablePage(QWidget* parent) : ZorvanEditorInputListPage(parent)
{
    if (!hlib_failed(createModelAndViews())) {
        (void)setupViews();
    }
}

HResult ZorvanEditorInputListDCATablePage::createModelAndViews()
{
    // Same order as on the other pages: the model first, then both views on it.
    auto* model = new ZorvanEditorInputListDCAModel(this);
    m_model = model;
    m_mainView = new ZorvanEditorInputListDCATableView(model, this);
    m_frozenView = new ZorvanEditorInputListDCATableView(model, this);
    return 0;
}

}  // namespace ZORVAN
