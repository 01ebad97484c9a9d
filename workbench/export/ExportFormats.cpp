// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/export/ExportFormats.h"

#include "systools/Exception.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"
#include "workbench/export/ByteOutput.h"
#include "workbench/export/CsvWriter.h"
#include "workbench/export/HtmlFormat.h"
#include "workbench/export/JsonFormat.h"
#include "workbench/export/MarkdownFormat.h"
#include "workbench/export/SelectionCopy.h"
#ifdef VOSTREL_XLSX
#include "workbench/export/XlsxFormat.h"
#endif

namespace vostrel {

namespace {

// The order here is the order FileFormats hands out. VOSTREL_XLSX guards this entry and the Xlsx
// branch of MakeFileSink alike, so a build without it neither lists the format nor makes its
// writer.
constexpr ExportFormat kFileFormats[] = {
    ExportFormat::Csv,       ExportFormat::Json,     ExportFormat::JsonLines,
#ifdef VOSTREL_XLSX
    ExportFormat::Xlsx,
#endif
    ExportFormat::SqlInsert, ExportFormat::Markdown, ExportFormat::Html,
};

// The chosen columns of each row handed on to the format's writer.
class ChosenColumns final : public RowSink {
public:
    // The size of cells_ is read from the member columns_, since the parameter has been moved from
    // by then. Members are initialised in the order they are declared, so columns_ must stay
    // declared before cells_.
    ChosenColumns(std::shared_ptr<RowSink> sink, std::vector<std::size_t> columns)
        : sink_(std::move(sink)), columns_(std::move(columns)), cells_(columns_.size())
    {}
    void Begin(const std::vector<TField>& fields) override
    {
        std::vector<TField> chosen;
        for (const std::size_t c : columns_)
            chosen.push_back(fields[c]);
        sink_->Begin(chosen);
    }
    void Row(const CellView* cells) override
    {
        // With columns_ {0, 2}, the sink gets cells[0] and cells[2] as its cells 0 and 1, matching
        // the two fields Begin gave it. The indexes are not checked here, so each must be below
        // the number of fields read.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            cells_[i] = cells[columns_[i]];
        sink_->Row(cells_.data());
    }
    void End() override { sink_->End(); }

private:
    std::shared_ptr<RowSink> sink_;
    std::vector<std::size_t> columns_;
    // Reused for each row: Row overwrites every element before handing it on.
    std::vector<CellView> cells_;
};

} // namespace

std::span<const ExportFormat> FileFormats() { return kFileFormats; }

std::string_view FormatExtension(ExportFormat format, CsvFormat csv)
{
    switch (format) {
    case ExportFormat::Csv:
        // Only Csv looks at the csv argument; the other formats ignore it.
        return csv == CsvFormat::Tab ? "tsv" : "csv";
    case ExportFormat::Json:
        return "json";
    case ExportFormat::JsonLines:
        return "jsonl";
    case ExportFormat::Xlsx:
        return "xlsx";
    case ExportFormat::SqlInsert:
        return "sql";
    case ExportFormat::Markdown:
        return "md";
    case ExportFormat::Html:
        return "html";
    }
    return "";
}

std::shared_ptr<FileSink> MakeFileSink(ExportFormat format, const std::string& path, const ExportOptions& options)
{
    switch (format) {
    case ExportFormat::Csv:
        return std::make_shared<CsvWriter>(path, options.csv);
    case ExportFormat::Xlsx:
#ifdef VOSTREL_XLSX
        return std::make_shared<XlsxSink>(path);
#else
        throw Exception("This build of the program writes no Excel workbooks.");
#endif
    // Csv and Xlsx have returned or thrown above, so the refusal at the end of MakeTextSink is not
    // met from here for them.
    default:
        return MakeTextSink(format, std::make_unique<FileOutput>(path), options);
    }
}

std::shared_ptr<FileSink> MakeTextSink(ExportFormat format, std::unique_ptr<ByteOutput> out,
                                       const ExportOptions& options)
{
    switch (format) {
    case ExportFormat::Json:
        return std::make_shared<JsonSink>(std::move(out), JsonLayout::Array);
    case ExportFormat::JsonLines:
        return std::make_shared<JsonSink>(std::move(out), JsonLayout::Lines);
    case ExportFormat::SqlInsert:
        return std::make_shared<SqlInsertSink>(std::move(out), options.insert);
    case ExportFormat::Markdown:
        return std::make_shared<MarkdownSink>(std::move(out));
    case ExportFormat::Html:
        return std::make_shared<HtmlSink>(std::move(out));
    case ExportFormat::Csv:
    case ExportFormat::Xlsx:
        break;
    }
    throw Exception("This format is not written as text.");
}

std::string CopySelectionAs(TQuery& query, const std::vector<CellRange>& ranges, ExportFormat format,
                            const ExportOptions& options, const RowOrder* shown)
{
    if (!query.Active())
        return {};
    // The bound on rows is the view's size when shown is given, because the ranges then count
    // positions in the view and not rows of the query.
    const SelectionCopy chosen(ranges, shown ? shown->Size() : query.RecordCount(), query.Fields().size());
    if (chosen.Empty())
        return {};
    auto out = std::make_unique<StringOutput>(kMaxSelectionCopyBytes, ThrowSelectionTooLarge);
    // Taken before out is moved away. The move hands over ownership but leaves the object at its
    // address, so the reference holds for as long as the sink lives.
    StringOutput& text = *out;
    // Held here: the text lives in the sink, which the engine thread may let go of first.
    const auto sink = std::make_shared<ChosenColumns>(MakeTextSink(format, std::move(out), options), chosen.Columns());
    query.ReadRows(chosen.Rows(shown), sink, EngineWork::Copy);
    // Take moves the string out of the output, so it has to follow the reading. If ReadRows
    // throws, the partial text goes with the sink.
    return text.Take();
}

// Compares each named table with the last one kept: "a", "", "a" gives "a", while "a", "b" gives
// "" at the second field. No fields, or none naming a table, also gives "".
std::string ResultTable(const std::vector<TField>& fields)
{
    std::string table;
    for (const TField& field : fields) {
        if (field.TableName.empty())
            continue;
        if (!table.empty() && table != field.TableName)
            return "";
        table = field.TableName;
    }
    return table;
}

} // namespace vostrel
