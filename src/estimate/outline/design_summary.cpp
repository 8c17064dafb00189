#include "estimate/outline/design_summary.h"

#include <QString>

#include "plan/model/area_table.h"

namespace CommonModule {

void RefreshDesignSummary()
{
    QString text = QStringLiteral("0.00");
    CommonVozurModule::UpdateAreaTable(text);
}

} // namespace CommonModule
