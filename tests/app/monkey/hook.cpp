// A window on the program for the monkey test, compiled only into the test build of the program
// (melvanda_observed): nothing in the program calls it. It starts with the application, finds
// the main window when it is shown, and answers each line read on standard input with one line
// on standard output that describes what the user sees and where things are on the screen:
//
//   the texts of the counters and the feedback box, the exercise's own counts and the key that
//   would answer the note now on the staff, the open message box or popup with the places of
//   its buttons and entries, and the screen rectangles of the controls and of the answer panel.
//
// A line is answered when the event loop is about to wait and the window has carried out all it
// was given (or waits for a box the monkey is to close), so an answer never shows a step half
// done. Presses of F24 are counted and
// swallowed: the monkey sends one after its actions and waits until the count shows it. Fields are
// separated by tabs, each is name=value, and texts have tabs and line breaks replaced by blanks.

#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <string>

#include "app/frmMain.h"
#include "exercise/answer.h"
#include "qt/canvas.h"
#include "qt/zoom_view.h"

namespace melvanda::testing {
namespace {

QString flat(QString text) {
    return text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
}

// The screen position of a point of a widget, through the scale the window is shown at: a
// widget inside the scaled view belongs to the view's content, a window of its own.
QPoint global(const QWidget* w, QPoint at) {
    if (const QGraphicsProxyWidget* proxy = w->window()->graphicsProxyWidget()) {
        if (!proxy->scene()->views().isEmpty()) {
            if (auto* zoom = qobject_cast<const ZoomView*>(proxy->scene()->views().first())) {
                return zoom->mapToGlobal(w, at);
            }
        }
    }
    return w->mapToGlobal(at);
}

// The screen rectangle of a widget, as x,y,w,h in screen pixels, through any scale it is shown
// at.
QString screenRect(const QWidget* w, QRect r) {
    const QPoint a = global(w, r.topLeft());
    const QPoint b = global(w, r.bottomRight() + QPoint(1, 1));
    return QStringLiteral("%1,%2,%3,%4")
        .arg(a.x())
        .arg(a.y())
        .arg(b.x() - a.x())
        .arg(b.y() - a.y());
}
QString screenRect(const QWidget* w) {
    return screenRect(w, w->rect());
}

class Hook : public QObject {
  public:
    Hook() : QObject(qApp), input_(STDIN_FILENO, QSocketNotifier::Read, this) {
        qApp->installEventFilter(this);
        connect(&input_, &QSocketNotifier::activated, this, [this] { readQuestions(); });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { answer(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // F24, which no keyboard of a pupil has, is the monkey's marker: input is handled in the
        // order it comes, so once the marker is seen, so is everything sent before it. It is
        // counted and goes no further.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F24) {
                markers_ += event->type() == QEvent::KeyPress;
                return true;
            }
        }
        // isNull() does not cast: the window may be on its way out.
        if (form_.isNull() && event->type() == QEvent::Show) {
            if (auto* form = qobject_cast<frmMain*>(watched)) {
                form_ = form;
            }
        }
        return false;
    }

  private:
    void readQuestions() {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input_.setEnabled(false);
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            pending_ += buffer[i] == '\n';
        }
    }

    void answer() {
        if (pending_ == 0 || form_.isNull()) {
            return;
        }
        // The window goes on taking events while a key sounds, and carries out what came
        // meanwhile once it has ended: a step is half done until then. A box it waits for is
        // answered, so that the monkey can close it.
        if (form_->form().busy() && QApplication::activeModalWidget() == nullptr) {
            return;
        }
        const QByteArray line = describe().toUtf8() + '\n';
        for (; pending_ > 0; --pending_) {
            if (::write(STDOUT_FILENO, line.constData(), static_cast<std::size_t>(line.size())) <
                0) {
                pending_ = 0;
                return;
            }
        }
    }

    QString describe() const {
        frmMain& f = *form_;
        QStringList out;
        const auto add = [&out](const QString& name, const QString& value) {
            out << name + '=' + value;
        };
        add("marker", QString::number(markers_));
        add("window", QString::number(f.winId()));
        add("zoom", QString::number(f.zoom(), 'g', 6));
        add("right", flat(f.Label2->text()));
        add("wrong", flat(f.Label5->text()));
        add("feedback", flat(f.lblFelRätt->text()));
        const ExerciseState& s = f.state();
        add("running", QString::number(s.ExerciseRunning));
        add("correct", QString::number(s.CorrectCount));
        add("wrongs", QString::number(s.WrongCount));
        add("notes", QString::number(s.NoteCount));
        int range = 0;
        for (int i = 0; i < 4; ++i) {
            if (f.Option1[static_cast<std::size_t>(i)]->isChecked()) {
                range = i;
            }
        }
        add("range", QString::number(range));
        const ClickedKey expected =
            expectedKey(s.Note, range == 0 || range == 2 ? Clef::Treble : Clef::Bass);
        add("expect", QStringLiteral("%1,%2").arg(expected.whiteKey).arg(expected.blackKey));
        add("text1", QString::number(f.Text1->text().size()));
        add("key", flat(f.cboTonart->currentText().left(40)));
        const QWidget* focus = QApplication::focusWidget();
        add("focus", focus ? focus->objectName() : QStringLiteral("-"));

        add("frame", screenRect(&f));
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 f.Command1, f.Text1, f.cboTonart, f.chkLjud, f.Option1[0], f.Option1[1],
                 f.Option1[2], f.Option1[3], f.optVisa[0], f.optVisa[1], f.optVisa[2], f.Picture1,
                 f.lblFelRätt}) {
            add("at." + w->objectName(), screenRect(w));
        }
        for (QAction* menu : f.menuBar()->actions()) {
            add("menu." + menu->text().remove('&'),
                screenRect(f.menuBar(), f.menuBar()->actionGeometry(menu)));
        }
        // The answer panel: its drawing area on the screen, the panel units it spans, and the
        // black keys' edges in panel units.
        const Canvas& panel = *f.Picture2;
        add("panel", screenRect(&panel, panel.drawingArea()));
        add("units", QStringLiteral("%1,%2,%3,%4")
                         .arg(panel.scaleTopLeft().x)
                         .arg(panel.scaleTopLeft().y)
                         .arg(panel.scaleBottomRight().x)
                         .arg(panel.scaleBottomRight().y));
        QStringList blacks;
        for (std::size_t k = 0; k < 29; ++k) {
            blacks << QStringLiteral("%1:%2")
                          .arg(f.panel().BlackKeyLeft[k])
                          .arg(f.panel().BlackKeyRight[k]);
        }
        add("blacks", blacks.join(','));

        // What floats above the window: a message box, a menu or the key list.
        if (const QWidget* modal = QApplication::activeModalWidget()) {
            add("modal", flat(modal->windowTitle()));
            if (const auto* box = qobject_cast<const QMessageBox*>(modal)) {
                add("modaltext", flat(box->text().left(80)));
                if (const QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                    add("modalok", screenRect(ok));
                }
            }
            add("modalat", screenRect(modal));
            add("modalwin", QString::number(modal->winId()));
        }
        if (const QWidget* popup = QApplication::activePopupWidget()) {
            add("popup", QString::fromLatin1(popup->metaObject()->className()));
            add("popupat", screenRect(popup));
            QStringList items;
            if (const auto* menu = qobject_cast<const QMenu*>(popup)) {
                for (QAction* a : menu->actions()) {
                    if (!a->isSeparator() && a->isVisible()) {
                        items << flat(a->text().remove('&')) + '@' +
                                     screenRect(menu, menu->actionGeometry(a));
                    }
                }
            } else if (popup == f.cboTonart->view()->window()) {
                const QAbstractItemView* list = f.cboTonart->view();
                for (int row = 0; row < f.cboTonart->count(); ++row) {
                    const QRect r = list->visualRect(list->model()->index(row, 0));
                    if (r.isValid() && list->viewport()->rect().intersects(r)) {
                        items << flat(f.cboTonart->itemText(row)) + '@' +
                                     screenRect(list->viewport(), r);
                    }
                }
            }
            add("items", items.join('|'));
        }
        return out.join('\t');
    }

    QPointer<frmMain> form_;
    QSocketNotifier input_;
    int pending_ = 0;
    int markers_ = 0;
};

}  // namespace
}  // namespace melvanda::testing

namespace {

void installHook() {
    new melvanda::testing::Hook;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installHook)
