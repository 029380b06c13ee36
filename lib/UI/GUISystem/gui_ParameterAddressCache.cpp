#include "gui_ParameterAddressCache.h"

#include "gui_Debug.h"
#include "gui_PAWidget.h"

#include "ModelFrameworkResult.h"
#include "expr_ExpressionCollection.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

namespace UIWidgets {

namespace {

struct Selection {
    ModelFramework::IModelDataCollection* model = nullptr;
    Expression::IExpressionCollection* expressions = nullptr;
    QByteArray text;
};

// The handles that several slots share, each with the number of slots
// sharing one model request of it. Slots holding their own request are not
// listed: a handle is listed from its first sharing on.
//
// While a batch is open: what each address text of a model resolved to,
// and for each handle so resolved, its model and texts (to forget them
// when the handle may go). Both are cleared when the outermost batch ends.
struct PacResolvedBy {
    ModelFramework::IModelDataCollection* model = nullptr;
    QVector<QByteArray> texts;
};

struct PacBatchState {
    int depth = 0;
    QHash<ModelFramework::IModelData*, int> shared;
    QHash<ModelFramework::IModelDataCollection*, QHash<QByteArray, ModelFramework::IModelData*>> resolved;
    QHash<ModelFramework::IModelData*, PacResolvedBy> resolvedBy;
};

PacBatchState& pacBatch()
{
    static PacBatchState state;
    return state;
}

// One hold of the handle that text names in model, or null. Inside a batch
// a text already resolved there answers the same handle without asking the
// model; from then on the slots share one request of it.
ModelFramework::IModelData* pacAcquire(ModelFramework::IModelDataCollection* model, const QByteArray& text)
{
    PacBatchState& b = pacBatch();
    if (b.depth > 0) {
        const auto byModel = b.resolved.constFind(model);
        if (byModel != b.resolved.constEnd()) {
            const auto hit = byModel->constFind(text);
            if (hit != byModel->constEnd() && hit.value()->getStatus() != ModelFramework::MF_STATUS_DETACHED) {
                ModelFramework::IModelData* data = hit.value();
                const auto share = b.shared.find(data);
                if (share != b.shared.end()) {
                    ++share.value();
                } else {
                    // The slot that asked first and this one.
                    b.shared.insert(data, 2);
                }
                return data;
            }
        }
    }
    ModelFramework::IModelData* data = nullptr;
    const auto length = static_cast<unsigned>(text.size());
    if (hlib_failed(model->getModelDataByPath(&data, text.constData(), length)) || data == nullptr) {
        return nullptr;
    }
    if (b.depth == 0) {
        return data;
    }
    const auto share = b.shared.find(data);
    if (share != b.shared.end()) {
        // Shared since an earlier batch, or by another text of the same
        // element: the one request serves this slot too.
        ++share.value();
        (void)data->release();
    }
    b.resolved[model].insert(text, data);
    PacResolvedBy& by = b.resolvedBy[data];
    by.model = model;
    by.texts.append(text);
    return data;
}

// Gives back one slot's hold of data.
void pacRelease(ModelFramework::IModelData* data)
{
    PacBatchState& b = pacBatch();
    const auto share = b.shared.find(data);
    if (share != b.shared.end()) {
        if (--share.value() > 0) {
            return;
        }
        b.shared.erase(share);
    }
    if (b.depth > 0) {
        // The handle may end with this release: the batch forgets it.
        const auto by = b.resolvedBy.find(data);
        if (by != b.resolvedBy.end()) {
            const auto byModel = b.resolved.find(by->model);
            if (byModel != b.resolved.end()) {
                for (const QByteArray& text : by->texts) {
                    const auto hit = byModel->find(text);
                    if (hit != byModel->end() && hit.value() == data) {
                        byModel->erase(hit);
                    }
                }
            }
            b.resolvedBy.erase(by);
        }
    }
    (void)data->release();
}

Selection selectModel(PAWidget& widget, const QString& text)
{
    Selection s;
    if (text.startsWith(QLatin1Char('$'))) {
        s.model = widget.secondaryModel();
        s.expressions = widget.secondaryExpressionCollection();
        s.text = text.mid(1).toUtf8();
    } else {
        s.model = widget.model();
        s.expressions = widget.expressionCollection();
        s.text = text.toUtf8();
    }
    return s;
}

}  // namespace

BindingBatch::BindingBatch()
{
    ++pacBatch().depth;
}

BindingBatch::~BindingBatch()
{
    PacBatchState& b = pacBatch();
    if (--b.depth == 0) {
        b.resolved.clear();
        b.resolvedBy.clear();
    }
}

bool BindingBatch::isOpen()
{
    return pacBatch().depth > 0;
}

int BindingBatch::sharedHandleCount()
{
    return pacBatch().shared.size();
}

HResult ParameterAddressCache::expand(PAWidget& widget, QString& text)
{
    // Every address macro begins with '#': a text without one stands as it
    // is, and no widget on the way up is asked.
    if (!text.contains(QLatin1Char('#'))) {
        return 0;
    }
    for (QObject* o = &widget; o != nullptr;) {
        auto* w = qobject_cast<PAWidget*>(o);
        if (w == nullptr) {
            break;
        }
        if (w->expandAddress(&widget, text)) {
            break;
        }
        o = w->parent();
    }
    return 0;
}

HResult ParameterAddressCache::bind(PAWidget& widget, const QString& expanded)
{
    (void)unbind(widget, true);
    if (expanded.isEmpty()) {
        return 0x80000000u;
    }
    Selection s = selectModel(widget, expanded);
    if (s.model == nullptr || s.text.isEmpty()) {
        return 0x80000000u;
    }
    m_model = s.model;
    int kind = 0;
    const auto length = static_cast<unsigned>(s.text.size());
    if (s.model->isNodeAddress(s.text.constData(), length)) {
        const std::uint32_t words = s.model->getAddressLength(nullptr);
        m_nodeIndices.assign(words == 0 ? 1 : words, 0u);
        if (hlib_succeeded(s.model->parseAddress(m_nodeIndices.data(), static_cast<std::uint32_t>(m_nodeIndices.size()),
                                                 s.text.constData(), length))) {
            (void)s.model->addNodeObserver(&widget, m_nodeIndices.data(),
                                           static_cast<std::uint32_t>(m_nodeIndices.size()));
            ModelFramework::IModelData* node = nullptr;
            if (hlib_succeeded(s.model->getModelData(&node, m_nodeIndices.data(),
                                                     static_cast<std::uint32_t>(m_nodeIndices.size()))) &&
                node != nullptr) {
                kind = node->getKind();
                (void)node->release();
            }
        }
    } else if (ModelFramework::IModelData* data = pacAcquire(s.model, s.text)) {
        kind = data->getKind();
        (void)data->addObserver(&widget);
        m_data = data;
    }
    m_expression = s.expressions != nullptr ? s.expressions->findExpression(static_cast<std::uint32_t>(kind)) : nullptr;
    return 0;
}

HResult ParameterAddressCache::unbind(PAWidget& widget, bool keepText)
{
    // The models register an observer once per handle or node, however many
    // slots of the widget bind there: the registration is withdrawn only by
    // the last slot that shares it. The handle is shared too: each slot gives
    // back its own hold (its own request, or its part of a request shared
    // under a batch). A slot bound to nothing has nothing to withdraw.
    if (!isNodeBinding() && m_data == nullptr) {
        m_model = nullptr;
        m_nodeIndices.clear();
        m_expression = nullptr;
        if (!keepText) {
            m_requested.clear();
        }
        return 0;
    }
    bool nodeShared = false;
    bool dataShared = false;
    for (std::uint32_t i = 0; i < widget.slotCount(); ++i) {
        const ParameterAddressCache* other = widget.slot(i);
        if (other == this) {
            continue;
        }
        if (isNodeBinding() && other->isNodeBinding() && other->m_model == m_model &&
            m_model->isSameNode(m_nodeIndices.data(), other->m_nodeIndices.data())) {
            nodeShared = true;
        }
        if (m_data != nullptr && other->m_data == m_data) {
            dataShared = true;
        }
    }
    if (isNodeBinding() && !nodeShared) {
        (void)m_model->removeNodeObserver(&widget, m_nodeIndices.data(),
                                          static_cast<std::uint32_t>(m_nodeIndices.size()));
    }
    if (m_data != nullptr) {
        if (!dataShared) {
            (void)m_data->removeObserver(&widget);
        }
        pacRelease(m_data);
    }
    m_model = nullptr;
    m_nodeIndices.clear();
    m_data = nullptr;
    m_expression = nullptr;
    if (!keepText) {
        m_requested.clear();
    }
    return 0;
}

HResult ParameterAddressCache::setAddress(PAWidget& widget, const QString& text)
{
    m_requested = text;
    QString expanded = text;
    (void)expand(widget, expanded);
    if (expanded == m_resolved && !m_resolved.isNull()) {
        return 0;
    }
    const HResult r = bind(widget, expanded);
    if (hlib_failed(r)) {
        return 0x80000000u;
    }
    m_resolved = expanded;
    return 0;
}

HResult ParameterAddressCache::refresh(PAWidget& widget)
{
    QString expanded = m_requested;
    (void)expand(widget, expanded);
    if (expanded == m_resolved) {
        return 0;
    }
    const HResult r = bind(widget, expanded);
    if (hlib_failed(r)) {
        return 0x80000000u;
    }
    m_resolved = expanded;
    return 0;
}

HResult ParameterAddressCache::resolve(ModelFramework::TempModelData& out, PAWidget& widget, const QString& text)
{
    if (text.isEmpty()) {
        return 0x80000000u;
    }
    Selection s = selectModel(widget, text);
    if (s.model == nullptr) {
        return 0x80000000u;
    }
    const auto length = static_cast<unsigned>(s.text.size());
    if (s.text.isEmpty() || s.model->isNodeAddress(s.text.constData(), length)) {
        (void)reportDebugBreak("lib/UI/GUISystem/gui_ParameterAddressCache", 148);
        out.reset();
        return 0;
    }
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(s.model->getModelDataByPath(&data, s.text.constData(), length))) {
        data = nullptr;
    }
    out.reset(data);
    return 0;
}

}  // namespace UIWidgets
