// Vostrel: runs ad-hoc SQL statements against an ODBC data source.
#include "app/Application.h"
#include "app/MainUnit.h"

int main(int argc, char** argv)
{
    vostrel::TApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSTREL_VERSION));
    vostrel::TMainForm mainForm;
    mainForm.show();
    return application.exec();
}
