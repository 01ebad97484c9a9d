// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/FileSink.h"

#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"

namespace vostrel {

ExportSummary SaveResult(TQuery& query, std::shared_ptr<FileSink> sink)
{
    query.ReadRows(RowsToRead::All(true), sink, EngineWork::Export);
    return sink->Summary();
}

} // namespace vostrel
