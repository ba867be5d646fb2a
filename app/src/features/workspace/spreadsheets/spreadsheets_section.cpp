#include "spreadsheets_section.h"

namespace spreadsheets {

SectionView spreadsheetsSection()
{
    SectionView view;
    view.icon = QStringLiteral("table");
    view.subtitle = QStringLiteral("Рабочие таблицы организации");
    view.emptyText = QStringLiteral("Рабочих таблиц пока нет");
    return view;
}

} // namespace spreadsheets
