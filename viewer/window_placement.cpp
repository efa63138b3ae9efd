#include "viewer/window_placement.h"

#include <QSettings>
#include <QWidget>
#include <memory>

namespace {

int startCount = 0;

QString& Root()
{
    static QString root;
    return root;
}

// The settings file that stands for the key RegistryRoot: the root's last name is both the
// organisation and the application of the per-user file. Without a root there is none.
std::unique_ptr<QSettings> OpenRoot()
{
    if (Root().isEmpty())
        return nullptr;
    const QString name = Root().section(QLatin1Char('\\'), -1);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, name, name);
}

QString Section(const QWidget& form)
{
    return QStringLiteral("Form/") + QString::fromLatin1(form.metaObject()->className());
}

// A missing value, or a text that is not a whole number, gives the default.
int ReadInteger(const QSettings& settings, const QString& name, int defaultValue)
{
    bool ok = false;
    const int value = settings.value(name).toString().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

} // namespace

void StartWindowPlacement()
{
    if (startCount++ == 0)
        Root() = QStringLiteral("Software\\Talwick");
}

void EndWindowPlacement()
{
    if (startCount > 0 && --startCount == 0)
        Root().clear();
}

const QString& RegistryRoot()
{
    return Root();
}

// The bounds are those of the client area, which setGeometry() takes back in the same terms, so a
// window reopens where it was closed whatever frame the window manager gives it.
void WriteFormPlacement(const QWidget& form)
{
    auto settings = OpenRoot();
    if (!settings)
        return;
    settings->beginGroup(Section(form));
    const QRect bounds = form.geometry();
    settings->setValue(QStringLiteral("XPosition"), QString::number(bounds.x()));
    settings->setValue(QStringLiteral("YPosition"), QString::number(bounds.y()));
    settings->setValue(QStringLiteral("Width"), QString::number(bounds.width()));
    settings->setValue(QStringLiteral("Height"), QString::number(bounds.height()));
    settings->setValue(QStringLiteral("Maximized"), form.isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    settings->endGroup();
    settings->sync();
}

void ReadFormPlacement(QWidget& form)
{
    auto settings = OpenRoot();
    if (!settings)
        return;
    settings->beginGroup(Section(form));
    const bool maximized = ReadInteger(*settings, QStringLiteral("Maximized"), 1) != 0;
    if (!maximized)
        form.setWindowState(form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    const QRect bounds = form.geometry();
    const int width = ReadInteger(*settings, QStringLiteral("Width"), bounds.width());
    const int height = ReadInteger(*settings, QStringLiteral("Height"), bounds.height());
    const int top = ReadInteger(*settings, QStringLiteral("YPosition"), bounds.y());
    const int left = ReadInteger(*settings, QStringLiteral("XPosition"), bounds.x());
    settings->endGroup();
    // Setting the bounds drops a maximized state; the bounds become the restored ones under it.
    const Qt::WindowStates state = form.windowState();
    form.setGeometry(left, top, width, height);
    if (form.windowState() != state)
        form.setWindowState(state);
}
