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

class ParameterAddressCache {
public:
    ParameterAddressCache() = default;

    // Sets the requested address; rebinds only when the expansion differs
    // from the resolved address. On failure the resolved address stays, so
    // the next setAddress or refresh tries again.
    HResult setAddress(PAWidget& widget, const QString& text);
    // Expands the requested address again and rebinds when it changed. A
    // failed binding keeps the old resolved address as well, so that the slot
    // binds once the models arrive. An address that expands to nothing
    // (setAddress as well) leaves the slot bound to nothing and asks the
    // models nothing; its resolved address is then empty.
    HResult refresh(PAWidget& widget);
    HResult bind(PAWidget& widget, const QString& expanded);
    HResult unbind(PAWidget& widget, bool keepText = false);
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
    HResult rebind(PAWidget& widget, const QString& expanded);

    QString m_requested;
    QString m_resolved;
    ModelFramework::IModelDataCollection* m_model = nullptr;
    std::vector<std::uint32_t> m_nodeIndices;
    ModelFramework::IModelData* m_data = nullptr;
    Expression::IExpression* m_expression = nullptr;
};

}  // namespace UIWidgets
