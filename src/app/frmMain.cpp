/*
 * Builds the main window's Qt widgets and menus from the layout tables Controls and Menus. It
 * connects radio buttons, the key list, the start button, menu items and presses on the panel so
 * that each sends the Form an Event named after its control or item. The Form reaches back into
 * the window through it as its FormSkin. The constructor fills each service the caller left null
 * with one held in OwnedServices, creates the Form on the two Canvas surfaces, builds controls and
 * menus, fixes the window to the layout's size, and only then calls Form_Load. fitInto scales the
 * fixed layout down inside a ZoomView when the screen is too small and restores the plain canvas
 * otherwise; event() refits after moves and screen changes. The statistics, export and
 * note-chooser dialogs open without blocking, are application-modal, delete themselves when
 * closed, and report through callbacks.
 */
#include "app/frmMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cerrno>
#include <map>
#include <span>

#include "pictures/file_pictures.h"
#include "progress/csv.h"
#include "qt/canvas.h"
#include "qt/fonts.h"
#include "qt/message_box.h"
#include "qt/note_chooser_dialog.h"
#include "qt/statistics_dialog.h"
#include "qt/strings.h"
#include "qt/timer.h"
#include "qt/window_lifetime.h"
#include "qt/zoom_view.h"
#include "services/sound.h"
#include "system/clock.h"
#include "texts/about.h"
#include "texts/errors.h"
#include "window/layout.h"

namespace melvanda {

namespace {

QRect placeOf(const ControlSpec& entry) {
    const PixelRect r = pixels(entry.place);
    return {r.left, r.top, r.width, r.height};
}

QString caption(const ControlSpec& entry) {
    return qs(entry.caption);
}

// Without auto-fill a QLabel or QFrame does not paint its palette's Window colour, so the colour
// set here would not show.
void setBackground(QWidget* widget, Rgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Option buttons and check boxes answer a click anywhere in their box, not only on the mark and
// the caption: the boxes are wider than their captions, and a pupil aims at the line.
template <typename Button>
class WholeBox : public Button {
  public:
    using Button::Button;

  protected:
    // Qt asks hitButton whether a press at a point counts as a press on the button. Answering with
    // the whole rect makes any point inside the geometry from the layout count.
    bool hitButton(const QPoint& at) const override { return this->rect().contains(at); }
};

QLabel* makeLabel(QWidget* parent, const ControlSpec& entry) {
    auto* label = new QLabel(caption(entry), parent);
    label->setGeometry(placeOf(entry));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(entry.wraps);
    return label;
}

// entry.background is dereferenced without a check, so every CountBox row of the layout must carry
// a colour; the same holds for Lamp and TextBox rows below.
QLabel* makeCountBox(QWidget* parent, const ControlSpec& entry) {
    QLabel* label = makeLabel(parent, entry);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(entry.centred ? Qt::AlignCenter : Qt::AlignHCenter | Qt::AlignTop);
    setBackground(label, *entry.background);
    return label;
}

}  // namespace

// Fallbacks used only for the pointers left null in Services. They are held behind unique_ptr, so
// their addresses stay fixed while the Form holds references to them.
struct frmMain::OwnedServices {
    SilentSound sound;
    SystemClock clock;
    ClockSeededRandom random;
    std::unique_ptr<QtMessageBox> messages;
    FilePictureLoader pictures;
    std::unique_ptr<QtTimer> timer;
};

// Both Canvas objects start without a parent: window_ becomes the central widget, and Picture2
// gets its parent only when createControls reaches the Panel row.
frmMain::frmMain(Services services, QWidget* parent)
    : QMainWindow(parent),
      Picture2(new Canvas),
      owned_(std::make_unique<OwnedServices>()),
      services_(services),
      window_(new Canvas) {
    // The message box and the timer are made here, not in OwnedServices' own initialisation,
    // because they take this window as their parent.
    owned_->messages = std::make_unique<QtMessageBox>(this);
    owned_->timer = std::make_unique<QtTimer>(this);
    if (!services_.sound)
        services_.sound = &owned_->sound;
    if (!services_.clock)
        services_.clock = &owned_->clock;
    if (!services_.random)
        services_.random = &owned_->random;
    if (!services_.messages)
        services_.messages = owned_->messages.get();
    if (!services_.pictures)
        services_.pictures = &owned_->pictures;
    if (!services_.timer)
        services_.timer = owned_->timer.get();
    // The Form gets references, so every service, owned or the caller's, must outlive it. The
    // decimal point is asked of the locale whenever the Form calls the function, not once here.
    form_ = std::make_unique<Form>(
        *window_, *Picture2,
        FormPorts{*services_.random, *services_.clock, *services_.sound, *services_.messages,
                  *services_.pictures, nullptr, services_.timer},
        static_cast<FormSkin&>(*this),
        [] { return QLocale::system().decimalPoint().toStdString(); });

    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(qs(ProgramTitle));
    setWindowIcon(QIcon(QStringLiteral(":/melvanda.png")));
    setFont(controlFont(7.5));
    createControls();
    createMenus();
    setCentralWidget(window_);
    // The layout is fixed: nothing moves when the window is resized, so it is not resizable.
    const QSize client(ClientWidthTwips / TwipsPerPixel, ClientHeightTwips / TwipsPerPixel);
    window_->setFixedSize(client);
    setFixedSize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
    // Another program may destroy the window; then the program ends as through "Avsluta".
    whenDestroyedFromOutside(this, [] { QApplication::exit(0); });
    // Last, because the Form reaches the controls and menus through this window, and they must
    // exist first.
    form_->Form_Load();
}

frmMain::~frmMain() = default;

double frmMain::zoom() const {
    return zoom_ ? zoom_->factor() : 1.0;
}

// For example a client of 800x600, a screen area of 1024x600, no frame and a menu of 20 give
// min(1024/800, 580/600) = 0.967. On a larger screen the ratio passes 1 and is clamped back to
// 1.0, so the window never grows past its layout.
void frmMain::fitInto(QSize available) {
    const QSize client = window_->size();
    const int menu = menuBar()->heightForWidth(client.width());
    // The frame is known once the window manager has framed the window; until then it is taken
    // as none, and the window is fitted again when it becomes known (see event()).
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    // Below a quarter nothing is legible any more; such a screen gets a quarter.
    const double factor =
        std::clamp(std::min(double(available.width() - frame.width()) / client.width(),
                            double(available.height() - frame.height() - menu) / client.height()),
                   0.25, 1.0);
    // zoom() is 1.0 whenever there is no zoom_, so this return also guarantees zoom_ exists in the
    // factor-1 branch below. Repeated Move events with an unchanged screen return here.
    if (factor == zoom()) {
        return;
    }
    // Remembered before the central widget is swapped and given back at the end, so keyboard focus
    // stays on the same control.
    QWidget* focused = window_->focusWidget();
    if (factor == 1.0) {
        // Back to the window as designed: the drawing surface is the central widget again.
        zoom_->releaseContent();
        setCentralWidget(window_);
        window_->show();
        zoom_ = nullptr;
        window_->setDeviceGrid(false);
        Picture2->setDeviceGrid(false);
    } else if (zoom_) {
        zoom_->setFactor(factor);
    } else {
        // takeCentralWidget removes window_ without deleting it, so the same surface, with all its
        // controls, moves into the ZoomView.
        takeCentralWidget();
        // Out of the window, the drawing surface no longer inherits the window's font.
        window_->setFont(font());
        zoom_ = new ZoomView(window_, factor);
        setCentralWidget(zoom_);
        window_->setDeviceGrid(true);
        Picture2->setDeviceGrid(true);
        // The key list opens as a window of its own, below its field.
        zoom_->placePopup(cboTonart->view()->window());
    }
    // The window is fixed to the shown size, the scaled view or the layout's own, plus the menu
    // bar's height for that width.
    const QSize shown = zoom_ ? zoom_->size() : client;
    setFixedSize(shown.width(), shown.height() + menuBar()->heightForWidth(shown.width()));
    // The new central widget takes its place now, not at the next turn of the event loop.
    layout()->activate();
    if (focused) {
        focused->setFocus();
    }
}

void frmMain::fitToScreen() {
    if (QScreen* s = screen()) {
        fitInto(s->availableGeometry().size());
    }
}

bool frmMain::event(QEvent* event) {
    // The frame arrives with the window manager's first move of the window, and another screen
    // may have another size.
    switch (event->type()) {
        // Each move and each change of screen tries a refit; an unchanged factor returns at once
        // inside fitInto.
        case QEvent::Move:
        case QEvent::ScreenChangeInternal:
            fitToScreen();
            break;
        default:
            break;
    }
    return QMainWindow::event(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Qt is not allowed to close the window; the decision is left to the Form's quit, and the
    // program ends through close() below.
    event->ignore();
    form_->quit();
}

void frmMain::setSoundPlayer(SoundPlayer* sound) {
    form_->setSound(sound);
}

void frmMain::createControls() {
    QWidget* form = window_;
    form->setObjectName(QStringLiteral("staff"));
    form->setAccessibleName(qs(StaffAccessibleName));
    form->setFocusPolicy(Qt::NoFocus);

    // Looking up parents in made means a row's parent must come earlier in Controls than the row
    // itself; otherwise at() throws std::out_of_range.
    std::map<std::string_view, QWidget*> made;
    // One QButtonGroup for each group name, created with the parent of the group's first button.
    std::map<std::string_view, QButtonGroup*> groups;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlSpec& entry : Controls) {
        QWidget* parent = entry.parent.empty() ? form : made.at(entry.parent);
        QWidget* widget = nullptr;
        switch (entry.kind) {
            case ControlKind::Frame: {
                auto* frame = new QGroupBox(parent);
                frame->setAutoFillBackground(true);
                (entry.name == "Frame1" ? Frame1 : Frame2) = frame;
                widget = frame;
                break;
            }
            case ControlKind::OptionButton: {
                auto* button = new WholeBox<QRadioButton>(caption(entry), parent);
                // The reference into the map lets a group made on first use be stored under its
                // name.
                QButtonGroup*& group = groups[entry.group];
                if (!group) {
                    group = new QButtonGroup(parent);
                }
                group->addButton(button, entry.index);
                button->setChecked(entry.checked);
                // Option1 and optVisa are indexed with at(), so a layout index past their size
                // throws rather than writing elsewhere.
                const auto index = static_cast<std::size_t>(entry.index);
                if (entry.group == "Option1") {
                    Option1.at(index) = button;
                    // Set again for each Option1 button, always to the same group, which showRange
                    // later uses.
                    rangeGroup_ = group;
                } else {
                    optVisa.at(index) = button;
                }
                widget = button;
                break;
            }
            case ControlKind::CheckBox:
                chkLjud = new WholeBox<QCheckBox>(caption(entry), parent);
                chkLjud->setChecked(entry.checked);
                widget = chkLjud;
                break;
            case ControlKind::Label: {
                QLabel* label = makeLabel(parent, entry);
                // Labels with other names are made and placed but kept only in made.
                for (auto [name, member] : {std::pair{"Label8", &Label8},
                                            {"Label7", &Label7},
                                            {"Label4", &Label4},
                                            {"Label3", &Label3},
                                            {"Label1", &Label1}}) {
                    if (entry.name == name) {
                        *member = label;
                    }
                }
                widget = label;
                break;
            }
            case ControlKind::ComboBox:
                cboTonart = new QComboBox(parent);
                cboTonart->setEditable(true);
                // With NoInsert, text typed and confirmed never adds an entry to the list.
                cboTonart->setInsertPolicy(QComboBox::NoInsert);
                // Inline completion would rewrite the text while the user types; typed text is
                // kept as typed.
                cboTonart->setCompleter(nullptr);
                // An editable QComboBox also reports a "pick" when its text matches an entry and
                // the field loses focus or gets Return (rewriting the text's case); only real
                // picks from the list count here, so the line edit's own notifications are cut
                // off from the combo box.
                QObject::disconnect(cboTonart->lineEdit(), SIGNAL(editingFinished()), cboTonart,
                                    nullptr);
                QObject::disconnect(cboTonart->lineEdit(), SIGNAL(returnPressed()), cboTonart,
                                    nullptr);
                widget = cboTonart;
                break;
            case ControlKind::TextBox: {
                Text1 = new QLineEdit(caption(entry), parent);
                QPalette palette = Text1->palette();
                const Rgb base = *entry.background;
                palette.setColor(QPalette::Base, QColor(base.r, base.g, base.b));
                Text1->setPalette(palette);
                widget = Text1;
                break;
            }
            case ControlKind::Button:
                Command1 = new QPushButton(caption(entry), parent);
                widget = Command1;
                break;
            case ControlKind::Lamp:
                Picture1 = new QFrame(parent);
                Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                Picture1->setLineWidth(2);
                setBackground(Picture1, *entry.background);
                widget = Picture1;
                break;
            case ControlKind::Panel:
                Picture2->setParent(parent);
                Picture2->setSunkenBorder(true);
                // Every button answers, whatever the modifiers.
                connect(Picture2, &Canvas::mousePressed, this,
                        [this](Qt::MouseButton, Qt::KeyboardModifiers, Point at) {
                            form_->handle(Event::press(at.x, at.y));
                        });
                widget = Picture2;
                break;
            case ControlKind::CountBox: {
                QLabel* box = makeCountBox(parent, entry);
                (entry.name == "lblFelRätt" ? lblFelRätt
                 : entry.name == "Label2"   ? Label2
                                            : Label5) = box;
                widget = box;
                break;
            }
        }
        widget->setObjectName(qs(entry.name));
        widget->setGeometry(placeOf(entry));
        // 7.5 points is the window's own font from the constructor, so only rows that differ in
        // size or weight get their own font.
        if (entry.points != 7.5 || entry.bold) {
            widget->setFont(controlFont(entry.points, entry.bold));
        }
        if (!entry.accessibleName.empty()) {
            widget->setAccessibleName(qs(entry.accessibleName));
        }
        if (!entry.accessibleDescription.empty()) {
            widget->setAccessibleDescription(qs(entry.accessibleDescription));
        }
        if (entry.kind == ControlKind::Lamp || entry.kind == ControlKind::Panel) {
            // Frames take no focus by default; StrongFocus lets the lamp and the panel be tabbed
            // to and clicked into focus.
            widget->setFocusPolicy(Qt::StrongFocus);
        }
        // A tabIndex of 0 or less keeps a widget out of the explicit focus order.
        if (entry.tabIndex > 0) {
            tabOrder.emplace_back(entry.tabIndex, widget);
        }
        made[entry.name] = widget;
    }

    // Keyboard focus order.
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each widget is chained after the previous one, so tab indexes 3, 1, 2 become the order 1, 2,
    // 3. std::sort is not stable, so rows with equal indexes have no fixed order.
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    }

    // Handlers are connected last, so that setting up the controls raises none of them. Each
    // control reports itself by its name in the layout table, whose row says what it runs.
    for (const ControlSpec& entry : Controls) {
        if (!entry.click && !entry.groupClick) {
            continue;
        }
        QWidget* widget = made.at(entry.name);
        const auto report = [this, name = entry.name] { form_->handle(Event::command(name)); };
        if (auto* button = qobject_cast<QRadioButton*>(widget)) {
            // toggled fires for the button turned off as well as the one turned on; reporting only
            // on checked gives one event for each change of choice.
            connect(button, &QRadioButton::toggled, this, [report](bool checked) {
                if (checked) {
                    report();
                }
            });
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // activated fires only for a pick by the user, not for setCurrentIndex from code;
            // together with the disconnects above, only real picks from the list reach the Form.
            connect(list, &QComboBox::activated, this, report);
        } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
            connect(push, &QPushButton::clicked, this, report);
        }
    }
}

void frmMain::createMenus() {
    for (const MenuSpec& entry : Menus) {
        QMenu* menu = menuBar()->addMenu(qs(entry.caption));
        menu->setObjectName(qs(entry.name));
        addMenuItems(menu, entry.items);
    }
}

void frmMain::addMenuItems(QMenu* menu, std::span<const MenuItemSpec> items) {
    // Local to each menu, so the same group name in two menus makes two separate groups.
    std::map<std::string_view, QActionGroup*> groups;
    for (const MenuItemSpec& item : items) {
        // A row without a name is a separator, which gets only an object name.
        if (item.name.empty()) {
            menu->addSeparator()->setObjectName(qs(item.separatorName));
            continue;
        }
        if (!item.submenu.empty()) {
            QMenu* submenu = menu->addMenu(qs(item.caption));
            submenu->setObjectName(qs(item.name));
            submenu->menuAction()->setObjectName(qs(item.name));
            addMenuItems(submenu, item.submenu);
            continue;
        }
        QAction* action = menu->addAction(qs(item.caption));
        action->setObjectName(qs(item.name));
        // Radio items are made checkable too, since a QActionGroup can show a choice only among
        // checkable actions.
        action->setCheckable(item.checkable() || item.radio());
        action->setChecked(item.checked);
        if (item.radio()) {
            // The group shows one item chosen; the program says which (showMenuCheck).
            QActionGroup*& group = groups[item.group];
            if (!group) {
                group = new QActionGroup(menu);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
            }
            group->addAction(action);
        }
        connect(action, &QAction::triggered, this,
                [this, name = item.name] { form_->handle(Event::command(name)); });
    }
}

QMenu* frmMain::menu(std::string_view name) const {
    // findChild searches the whole tree by object name, so submenus are found as well as the menus
    // of the bar.
    return menuBar()->findChild<QMenu*>(qs(name));
}

QAction* frmMain::menuItem(std::string_view name) const {
    // Every menu's actions are searched and the first match is returned. A submenu's menuAction
    // carries the submenu's name, so asking for a submenu returns that action.
    for (QMenu* m : menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : m->actions()) {
            if (action->objectName() == qs(name)) {
                return action;
            }
        }
    }
    return nullptr;
}

ControlState frmMain::controls() const {
    // currentText is the field's text, so a key typed but not picked from the list is reported as
    // typed.
    return {cboTonart->currentText().toStdString(), chkLjud->isChecked()};
}

std::string frmMain::noteCountText() const {
    return Text1->text().toStdString();
}

void frmMain::showWindow() {
    move(0, 0);
    // A screen too small for the window gets it scaled down, from the first frame on.
    fitToScreen();
    show();
}

void frmMain::fillKeyList(std::span<const std::string_view> entries, std::string_view text) {
    // Inserting at positions 0, 1, ... in order puts the entries ahead of any already in the list.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cboTonart->insertItem(static_cast<int>(i), qs(entries[i]));
    }
    // With no entry chosen, the edit text set afterwards is shown as given rather than replaced by
    // the first entry.
    cboTonart->setCurrentIndex(-1);
    cboTonart->setEditText(qs(text));
}

void frmMain::focusStartButton() {
    Command1->setFocus();
}

void frmMain::showRightCount(std::string_view text) {
    Label2->setText(qs(text));
}

void frmMain::showWrongCount(std::string_view text) {
    Label5->setText(qs(text));
}

void frmMain::showFeedback(const Feedback& feedback) {
    // Each part changes only when it is set; the parts left empty keep what they showed before.
    if (feedback.lamp) {
        setBackground(Picture1, *feedback.lamp);
    }
    if (feedback.background) {
        setBackground(lblFelRätt, *feedback.background);
    }
    if (feedback.points) {
        lblFelRätt->setFont(controlFont(*feedback.points, true));
    }
    if (feedback.caption) {
        lblFelRätt->setText(qs(*feedback.caption));
    }
}

void frmMain::noteCountRefused() {
    // Selecting the whole text means the next keystrokes replace the refused count.
    Text1->setFocus();
    Text1->selectAll();
}

void frmMain::describePanel(std::string_view text) {
    Picture2->setToolTip(qs(text));
    Picture2->setAccessibleDescription(qs(text));
}

void frmMain::close() {
    // Ends the event loop with status 0 instead of closing the widget, so main returns the status
    // from QApplication::exec.
    QApplication::exit(0);
}

void frmMain::showStatistics(const ProgressStore& store, const StatisticsChoice& choice,
                             Closed closed) {
    // Heap-allocated with WA_DeleteOnClose, so Qt deletes the dialog when it closes. The
    // connection has the dialog as its context and ends with it, so closed runs once, when the
    // dialog finishes.
    auto* dialog = new StatisticsDialog(store, choice, this, {}, form_->nameStyle());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, dialog, [closed = std::move(closed)] { closed(); });
    // Rejecting makes the dialog emit finished, so closed is still called when the dialog is
    // destroyed from outside.
    whenDestroyedFromOutside(dialog, [dialog] { dialog->reject(); });
    dialog->show();
}

void frmMain::exportResults(const ProgressStore& store,
                            std::function<void(std::string failure)> done) {
    // The toolkit's own dialog, the same on every desktop, which a test can type a name into.
    auto* dialog = new QFileDialog(this, QStringLiteral("Exportera resultat"),
                                   QDir::home().filePath(QStringLiteral("melvanda-resultat.csv")),
                                   QStringLiteral("CSV-filer (*.csv);;Alla filer (*)"));
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(
        dialog, &QDialog::finished, dialog,
        [dialog, &store, style = form_->nameStyle(), done = std::move(done)](int result) {
            // Read inside the finished handler, while the dialog still exists; its deletion on
            // close comes afterwards.
            const QStringList chosen = dialog->selectedFiles();
            if (result != QDialog::Accepted || chosen.isEmpty()) {
                done({});
                return;
            }
            // Written whole or not at all: a file half written looks like a short export.
            QSaveFile file(chosen.first());
            // Cleared so that a nonzero value found afterwards was set during the open, the writes
            // or the commit; if it stays 0, a general text is used.
            errno = 0;
            if (file.open(QIODevice::WriteOnly)) {
                writeCsv(
                    store,
                    [&file](std::string_view piece) {
                        file.write(piece.data(), static_cast<qint64>(piece.size()));
                    },
                    style);
                // QSaveFile writes to a temporary file and commit puts it in place only if every
                // write succeeded, so a failed export leaves the chosen file as it was.
                if (file.commit()) {
                    // An empty failure text means success, and the same empty text is given on
                    // cancel; only a failure passes words to done.
                    done({});
                    return;
                }
            }
            // The system's reason, in the program's language, rather than the toolkit's.
            const int error = errno;
            done("Det gick inte att skriva " +
                 QDir::toNativeSeparators(chosen.first()).toStdString() + ": " +
                 (error != 0 ? systemErrorText(error) : std::string("allt kunde inte skrivas")));
        });
    whenDestroyedFromOutside(dialog, [dialog] { dialog->reject(); });
    dialog->show();
}

void frmMain::showMenuCheck(std::string_view item, bool checked) {
    if (QAction* action = menuItem(item)) {
        action->setChecked(checked);
    }
}

void frmMain::showRange(int range) {
    // None shows chosen while a set of one's own is practised: the group lets go of its
    // button only while it is not exclusive.
    rangeGroup_->setExclusive(false);
    for (std::size_t i = 0; i < Option1.size(); ++i) {
        // The blocker keeps toggled from sending a command back to the Form while the shown choice
        // is being set.
        const QSignalBlocker quiet(Option1[i]);
        // A range outside 0 to Option1.size() - 1, such as -1, leaves every button unchecked.
        Option1[i]->setChecked(static_cast<int>(i) == range);
    }
    rangeGroup_->setExclusive(true);
}

void frmMain::showNoteChooser(NoteChooser& chooser, Chosen closed) {
    auto* dialog = new NoteChooserDialog(chooser, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, dialog,
            [closed = std::move(closed)](int result) { closed(result == QDialog::Accepted); });
    whenDestroyedFromOutside(dialog, [dialog] { dialog->reject(); });
    dialog->show();
}

}  // namespace melvanda
