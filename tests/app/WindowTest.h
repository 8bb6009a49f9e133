#pragma once
// What the window tests share: one real TForm1 per test, driven through
// clicks on its toolbar, with the file dialogs answered in advance and the
// error boxes recorded (DialogHook), and the helpers around it. The rules
// behind the commands are the core tests' business.

#include "ResultListView.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DefaultDomains.h"
#include "DialogHook.h"
#include "FailingAllocator.h"
#include "ModalDriver.h"
#include "QtTranslations.h"
#include "TForm1.h"

namespace quorvel::test {

/// How long, at most, a test waits for what a loaded machine is slow to give
/// (a window shown or active, a dialog's focus, a queued result): it goes on
/// as soon as it has it.
inline constexpr int kPatience = 30000;

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    bytes.detach(); // an empty file still reads as a non-null, empty array
    return bytes.isNull() ? QByteArray("") : bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The batch tool's fixture: the window must write what the batch tool writes.
inline QByteArray batchFixture(const char* name) {
    return readFile(QStringLiteral(QUORVEL_CLI_FIXTURE "/") + QLatin1String(name));
}

inline int lineCount(const QByteArray& bytes) {
    return static_cast<int>(bytes.count('\n'));
}

// Replaces the text of an edit as a user would: select all, delete, type.
// Characters beyond Latin-1 arrive as committed text, as from an input method.
inline void retype(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        for (QChar c : lines[i]) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
}

inline QByteArray repeated(const QByteArray& line, int times) {
    QByteArray bytes;
    bytes.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += line;
    return bytes;
}

// Every name in a folder, hidden ones included: a temporary file left behind
// by a failed export would show here.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

// Lines of a file by the import's rules, counted the plain way: up to the
// first zero byte; CR, LF and CR LF each end one line.
inline int plainLineCount(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    const qsizetype n = zero < 0 ? bytes.size() : zero;
    int lines = 0;
    for (qsizetype i = 0; i < n;) {
        ++lines;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        if (i < n && bytes[i] == '\r')
            ++i;
        if (i < n && bytes[i] == '\n')
            ++i;
    }
    return lines;
}

inline QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xff);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Root reads and writes whatever the permission bits say. While this lives,
// a test run as root acts as "nobody" towards the file system (the effective
// ids only; the real ones stay root, so the destructor can return), and a
// missing permission stops the window as it stops a user.
class AsNobody {
public:
    AsNobody() {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        if (::setegid(gid) != 0)
            return;
        m_dropped = ::seteuid(uid) == 0;
        if (!m_dropped && ::setegid(0) != 0)
            qFatal("cannot return to root's group");
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    ~AsNobody() {
        if (m_dropped && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to root");
    }

private:
    bool m_dropped = false;
};

inline bool canOpenForReading(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

inline bool canCreateIn(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// What stands in the way of an export's folder.
enum class FolderFault { None, ReadOnly, Full };

// A 64 KiB tmpfs mounted on a folder for one test: a disk that fills up.
class SmallDisk {
public:
    explicit SmallDisk(QString folder) : m_folder(std::move(folder)) {
        if (::geteuid() != 0) {
            m_failure = QStringLiteral("mounting needs root");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_folder});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0) {
            m_failure = QStringLiteral("mount refused: ") +
                        QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() +
                        mount.errorString();
            return;
        }
        m_mounted = true;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_folder}) != 0)
            qWarning("could not unmount %s", qPrintable(m_folder));
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] QString failure() const { return m_failure; }

private:
    QString m_folder;
    QString m_failure;
    bool m_mounted = false;
};

/// The fixture of every window test class: a fresh window and folder per
/// test function.
class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS: // run by Qt Test around the test functions of a derived class
    void initTestCase();
    void init();
    void cleanup();

protected:
    template <class T = QWidget> T* control(const char* name) const {
        T* widget = m_form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s of the expected kind", name);
        return widget;
    }
    void click(const char* button) const {
        QTest::mouseClick(control<QToolButton>(button), Qt::LeftButton);
    }
    [[nodiscard]] static QString hover(ResultListView* view, int row);
    [[nodiscard]] QString panel(int i) const {
        return control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text();
    }
    [[nodiscard]] QStringList shownEntries(const char* view) const;
    [[nodiscard]] QStringList panels() const;
    void activate();
    /// Opens a view's menu with a right click on its first row.
    [[nodiscard]] QMenu* openMenu(const char* view);
    void chooseFromMenu(const char* view, const QString& text);
    [[nodiscard]] QString path(const QString& name) const { return m_dir->filePath(name); }
    void import(const QByteArray& bytes);
    [[nodiscard]] QByteArray exported(const char* button);
    void checkWindowGoesOn();
    void resizeClientArea(QSize size);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    int m_imports = 0;
    bool m_translated = false;
};

} // namespace quorvel::test
