// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StructureListing.h"

#include "app/Controls.h"
#include "workbench/engine/Query.h"
#include "workbench/texts/Texts.h"

namespace vostrel {

StructureListing::StructureListing(ResultPages& pages, TMemo& memo) : ResultView(pages), memo_(memo) {}

void StructureListing::PageShown(const ResultPages::Page& page) { List(page); }

void StructureListing::ResultRan(const ResultPages::Page& page)
{
    // A script's page that is not shown leaves the listing as it is.
    if (page.query == Pages().Shown().query)
        List(page);
}

void StructureListing::List(const ResultPages::Page& page)
{
    memo_.clear();
    for (const std::string& line : FieldListing(page.query->Fields()))
        memo_.AppendLine(line);
}

} // namespace vostrel
