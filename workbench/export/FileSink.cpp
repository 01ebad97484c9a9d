// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/FileSink.h"

#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"

namespace vostrel {

namespace {

// The file sink, made as the reading begins.
class SinkMadeAtBegin : public RowSink {
public:
    explicit SinkMadeAtBegin(FileSinkMaker make) : make_(std::move(make)) {}
    void Begin(const std::vector<TField>& fields) override
    {
        made_ = make_();
        made_->Begin(fields);
    }
    void Row(const CellView* cells) override { made_->Row(cells); }
    void End() override { made_->End(); }
    // The sink once the reading has ended (nothing without a Begin).
    const std::shared_ptr<FileSink>& Made() const { return made_; }

private:
    FileSinkMaker make_;
    std::shared_ptr<FileSink> made_;
};

} // namespace

ExportSummary SaveResult(TQuery& query, FileSinkMaker make, const RowOrder* shown)
{
    auto sink = std::make_shared<SinkMadeAtBegin>(std::move(make));
    query.ReadRows(shown ? RowsToRead::Shown(*shown, {{0, shown->Size()}}) : RowsToRead::All(true), sink,
                   EngineWork::Export);
    return sink->Made() ? sink->Made()->Summary() : ExportSummary{};
}

} // namespace vostrel
