/*
 * Turns the address text of a widget's parameter slot into a live binding in a data model.
 * setAddress and refresh expand the text, compare it with the last resolved address and, on a
 * difference, go through rebind to bind, which first drops the old binding. The slot then observes
 * a node or holds a handle to one parameter, with an expression looked up by its kind. Slots of
 * one widget share its observer registrations, so unbind checks the sibling slots before
 * withdrawing one. resolve looks an address up without touching a slot.
 */
#include "gui_ParameterAddressCache.h"

#include "gui_Debug.h"
#include "gui_PAWidget.h"

#include "expr_ExpressionCollection.h"

#include <QByteArray>

namespace UIWidgets {

namespace {

struct Selection {
    ModelFramework::IModelDataCollection* model = nullptr;
    Expression::IExpressionCollection* expressions = nullptr;
    QByteArray text;
};

// A leading '$' picks the widget's secondary model and expressions and is cut off: "$A.B" looks up
// "A.B" there, while "A.B" goes to the primary model. A lone "$" leaves an empty text, which the
// callers check for.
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

HResult ParameterAddressCache::expand(PAWidget& widget, QString& text)
{
    // Every address macro begins with '#' ("#SEL_CH", "#SEL_ELEMENT", ...):
    // a text without one stands as it is, and no widget's expandAddress on
    // the way up is asked.
    if (!text.contains(QLatin1Char('#'))) {
        return 0;
    }
    // The widget itself is asked first, then its parents, until one returns true. The walk also
    // ends at the first parent that is not a PAWidget, so ancestors beyond it are not asked.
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
    // The old binding is already gone here, so the early failures below leave the slot bound to
    // nothing.
    if (expanded.isEmpty()) {
        return 0x80000000u;
    }
    Selection s = selectModel(widget, expanded);
    if (s.model == nullptr || s.text.isEmpty()) {
        return 0x80000000u;
    }
    m_model = s.model;
    // Kind 0 stays when the lookup yields nothing; the expression search still runs with it and
    // the call still returns 0.
    int kind = 0;
    const auto length = static_cast<unsigned>(s.text.size());
    if (s.model->isNodeAddress(s.text.constData(), length)) {
        const std::uint32_t words = s.model->getAddressLength(nullptr);
        // At least one word, because isNodeBinding recognises a node binding by its non-empty
        // index list.
        m_nodeIndices.assign(words == 0 ? 1 : words, 0u);
        if (hlib_succeeded(s.model->parseAddress(m_nodeIndices.data(), static_cast<std::uint32_t>(m_nodeIndices.size()),
                                                 s.text.constData(), length))) {
            (void)s.model->addNodeObserver(&widget, m_nodeIndices.data(),
                                           static_cast<std::uint32_t>(m_nodeIndices.size()));
            ModelFramework::IModelData* node = nullptr;
            if (hlib_succeeded(s.model->getModelData(&node, m_nodeIndices.data(),
                                                     static_cast<std::uint32_t>(m_nodeIndices.size()))) &&
                node != nullptr) {
                // The node is fetched only for its kind and released at once; the binding itself
                // is kept as indices.
                kind = node->getKind();
                (void)node->release();
            }
        }
    } else {
        ModelFramework::IModelData* data = nullptr;
        if (hlib_succeeded(s.model->getModelDataByPath(&data, s.text.constData(), length)) && data != nullptr) {
            kind = data->getKind();
            (void)data->addObserver(&widget);
            // The reference obtained by the lookup is kept here until unbind releases it.
            m_data = data;
        }
    }
    m_expression = s.expressions != nullptr ? s.expressions->findExpression(static_cast<std::uint32_t>(kind)) : nullptr;
    return 0;
}

HResult ParameterAddressCache::unbind(PAWidget& widget, bool keepText)
{
    // The models register an observer once per handle or node, however many
    // slots of the widget bind there: the registration is withdrawn only by
    // the last slot that shares it. The handle is shared too, but each slot's
    // request holds it once, so every slot gives its own request back. A
    // slot bound to nothing has nothing to withdraw.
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
        // Indices are compared only between slots on the same model, hence the model test before
        // isSameNode.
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
        // The observer is withdrawn before the release, while this slot's reference still holds
        // the handle.
        if (!dataShared) {
            (void)m_data->removeObserver(&widget);
        }
        (void)m_data->release();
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
    // Null and empty differ here: a null m_resolved means nothing has been resolved yet, so even
    // an empty expansion goes on to rebind. Afterwards m_resolved is empty but not null, and
    // setting an empty address again returns 0x80000000 without another bind.
    if (expanded == m_resolved && !m_resolved.isNull()) {
        return expanded.isEmpty() ? 0x80000000u : 0;
    }
    return rebind(widget, expanded);
}

HResult ParameterAddressCache::refresh(PAWidget& widget)
{
    QString expanded = m_requested;
    (void)expand(widget, expanded);
    // A slot that was never given an address ends here with 0, since its empty expansion equals
    // the null m_resolved.
    if (expanded == m_resolved) {
        return 0;
    }
    return rebind(widget, expanded);
}

HResult ParameterAddressCache::rebind(PAWidget& widget, const QString& expanded)
{
    const HResult r = bind(widget, expanded);
    // Tested before the result of bind, which fails for an empty text too and would otherwise
    // leave m_resolved unchanged.
    if (expanded.isEmpty()) {
        // Expanded to nothing (a macro that names nothing yet): bound to
        // nothing, and kept so, so that the next expansion to the address
        // bound before binds it again.
        m_resolved = QLatin1String("");
        return 0x80000000u;
    }
    if (hlib_failed(r)) {
        return 0x80000000u;
    }
    m_resolved = expanded;
    return 0;
}

// Looks the text up as given, without expanding macros or adding an observer. An empty text or a
// missing model fails and leaves out untouched.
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
    // Only a single parameter can be handed out: a node address or a lone "$" is reported, and out
    // is reset with result 0.
    if (s.text.isEmpty() || s.model->isNodeAddress(s.text.constData(), length)) {
        (void)reportDebugBreak("lib/UI/GUISystem/gui_ParameterAddressCache", 148);
        out.reset();
        return 0;
    }
    ModelFramework::IModelData* data = nullptr;
    // A failed lookup becomes a null handle and still returns 0, so callers have to inspect out to
    // learn whether a parameter was found.
    if (hlib_failed(s.model->getModelDataByPath(&data, s.text.constData(), length))) {
        data = nullptr;
    }
    out.reset(data);
    return 0;
}

}  // namespace UIWidgets
