#pragma once

#include "IModelData.h"
#include "TempModelData.h"
#include "expr_IExpression.h"

#include <QString>

#include <cstdint>
#include <vector>

// One parameter slot of a parameter-bound widget: the address text as set,
// the text after expansion by the widget and its ancestors, and the binding
// that the expanded text produced (one parameter, one node, or nothing).
namespace UIWidgets {

class PAWidget;

// While a batch lives, slots that bind the same address text of the same
// model share one request of its handle: a screen built under one batch
// has each of its addresses resolved once, however many widgets show it.
// A shared handle is given back to the model when the last slot sharing it
// lets go, inside or after the batch. What the batch has resolved is
// forgotten when the outermost batch ends, so that a model changed later
// (a core swapped in a collection) is asked again. Batches nest. Qt main
// thread only, like the widgets.
class BindingBatch {
public:
    BindingBatch();
    ~BindingBatch();
    BindingBatch(const BindingBatch&) = delete;
    BindingBatch& operator=(const BindingBatch&) = delete;

    // Whether a batch is open, and how many handles slots share now (for
    // tests: 0 once every sharing slot has let go).
    static bool isOpen();
    static int sharedHandleCount();
};

class ParameterAddressCache {
public:
    ParameterAddressCache() = default;

    // Sets the requested address; rebinds only when the expansion differs
    // from the resolved address. On failure the resolved address stays, so
    // the next setAddress or refresh tries again.
    HResult setAddress(PAWidget& widget, const QString& text);
    // Expands the requested address again and rebinds when it changed. A
    // failed binding keeps the old resolved address as well, so that the slot
    // binds once the models arrive.
    HResult refresh(PAWidget& widget);
    HResult bind(PAWidget& widget, const QString& expanded);
    HResult unbind(PAWidget& widget, bool keepText = false);
    // Offers text to the widget's expandAddress, then to each ancestor's up
    // to the first that answers true. Address macros begin with '#' ("#SEL_CH",
    // "#SEL_ELEMENT"): a text without one is left as it is and no hook is
    // asked.
    static HResult expand(PAWidget& widget, QString& text);
    static HResult resolve(ModelFramework::TempModelData& out, PAWidget& widget, const QString& text);

    const QString& requestedAddress() const { return m_requested; }
    const QString& resolvedAddress() const { return m_resolved; }
    ModelFramework::IModelDataCollection* model() const { return m_model; }
    const std::vector<std::uint32_t>& nodeIndices() const { return m_nodeIndices; }
    ModelFramework::IModelData* data() const { return m_data; }
    Expression::IExpression* expression() const { return m_expression; }
    void setExpression(Expression::IExpression* expression) { m_expression = expression; }
    bool isNodeBinding() const { return m_model != nullptr && !m_nodeIndices.empty(); }

private:
    QString m_requested;
    QString m_resolved;
    ModelFramework::IModelDataCollection* m_model = nullptr;
    std::vector<std::uint32_t> m_nodeIndices;
    ModelFramework::IModelData* m_data = nullptr;
    Expression::IExpression* m_expression = nullptr;
};

}  // namespace UIWidgets
