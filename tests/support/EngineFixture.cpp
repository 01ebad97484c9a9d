#include "tests/support/EngineFixture.h"

#include "workbench/texts/Texts.h"

namespace vostrel::test {

void EngineFixture::SetUp()
{
    source = DataSource(GetParam());
    Connect();
}

void EngineFixture::Connect(std::string_view blobSizeKb)
{
    ConnectAs(db, source.dsn, source.user, source.password, blobSizeKb);
}

void EngineFixture::Run(TQuery& q, const std::string& sql)
{
    q.SQL = StatementText(sql);
    q.Open();
}

std::string EngineFixture::Scalar(const std::string& sql)
{
    TQuery q(db);
    Run(q, sql);
    EXPECT_GE(q.RecordCount(), 1u);
    return q.RecordCount() ? std::string(q.Cell(0, 0).text) : std::string();
}

std::string Suffix(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace vostrel::test
