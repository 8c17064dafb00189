/*
 * Runs the model's silent defaults first, then hands the fixed text 0.00 to the area table update.
 */
#include "estimate/outline/design_summary.h"

#include <QString>

#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/area_table.h"

namespace CommonModule {

void RefreshDesignSummary()
{
    SekkeiGaiyoModel::RunSilentDefaults();
    QString text = QStringLiteral("0.00");
    CommonVozurModule::UpdateAreaTable(text);
}

} // namespace CommonModule
