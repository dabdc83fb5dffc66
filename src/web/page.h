#pragma once

// What the browser page offers the program: the functions of the page's script that the window's
// glue calls. Texts go across as UTF-8 pointer and byte length; colours as 0xRRGGBB. The page's
// side is web/main.js; the bodies that forward to it are in page.cpp.

#include <cstdint>

extern "C" {

// The live state of the controls. The text of a control (0 the key list cboTonart, 1 the note
// count Text1) is written into `buffer` (at most `capacity` bytes, ended by a zero); the return
// value is its full length in bytes, so that a longer text is asked for again.
int page_text(int control, char* buffer, int capacity);
// The decimal separator of the browser's language, as text.
int page_decimal_separator(char* buffer, int capacity);
int page_sound();

// The count boxes (0 right, 1 wrong), the feedback label and lamp; `has` bits say which of the
// feedback's members are set: 1 lamp, 2 background, 4 caption, 8 points.
void page_show_count(int which, const char* text, int length);
void page_show_feedback(int has, int lamp, int background, const char* caption, int length,
                        double points);
void page_note_count_refused();
void page_add_key_entry(int index, const char* text, int length);
void page_set_key_text(const char* text, int length);
void page_focus_start();
// The answer panel's tooltip and accessible description.
void page_describe_panel(const char* text, int length);
// "Avsluta": the page closes, or empties itself where the browser does not let it close.
void page_close();

// A canvas's drawing changed: the page repaints it at its next frame.
void page_invalidate(int canvas);
void page_paint_picture(int canvas, const char* name, int length);
// The part (sx, sy, sw, sh) of a loaded picture scaled into (dx, dy, dw, dh).
void page_paint_picture_part(int canvas, const char* name, int length, double sx, double sy,
                             double sw, double sh, double dx, double dy, double dw, double dh);
void page_paint_line(int canvas, double x1, double y1, double x2, double y2, int colour, int width);
void page_paint_rect(int canvas, double x1, double y1, double x2, double y2, int colour, int width,
                     int filled);
void page_paint_fill(int canvas, double x1, double y1, double x2, double y2, int colour);
void page_paint_ellipse(int canvas, double cx, double cy, double rx, double ry, int colour,
                        int width, int filled);
void page_paint_text(int canvas, double x, double y, const char* text, int length, double points,
                     int colour);

// The size of a picture the page has loaded, width << 16 | height, or 0 when it has none.
int page_picture_size(const char* name, int length);

// These return at once; the page calls melvanda_done(`done`, value) once the sound has ended, the
// box has been closed (value 0) or the question answered (1 for Ja, 0 for Nej).
void page_play_sound(const char* name, int length, int done);
void page_message_box(const char* title, int titleLength, const char* text, int textLength,
                      int information, int done);
void page_ask(const char* title, int titleLength, const char* text, int textLength, int done);
// Calls melvanda_done(`done`, 0) once `milliseconds` have passed.
void page_timer(int milliseconds, int done);
// A kept answer or exercise, as a line (progress/serial.h), for the page to store.
void page_keep_record(const char* line, int length);
// Whether this run's answers reach the page's storage: 0 kept, 1 waiting in memory (the
// storage refuses them), 2 not kept at all; and how many are not in it, waiting or lost.
int page_keeping();
int page_unsaved_answers();
// Every kept line is dropped ("Radera statistik…").
void page_clear_records();
// The statistics window (its canvas is StatisticsCanvas) opens; the page calls
// melvanda_done(`done`, 0) once it is closed.
void page_show_statistics(int done);
// The page offers `length` bytes at `data` as a download named `name`.
void page_download(const char* name, int nameLength, const char* data, int length);
// A checkable menu entry or a radio item, by its name, shows `checked`.
void page_menu_check(const char* name, int length, int checked);
// The clef-and-range buttons show button `range` (0..3) chosen, or none (-1).
void page_show_range(int range);
// The chooser of notes (its canvas is NotesCanvas) opens; the page calls melvanda_done(`done`,
// 1) once it is closed with "OK" (which asks melvanda_notes_ok first), 0 with "Avbryt".
void page_show_note_chooser(int done);
// The page asks for the microphone and starts capturing (web/js/microphone.js); it answers through
// the exports melvanda_microphone_started, _feed and _failed. Close stops everything it started.
void page_microphone_open();
void page_microphone_close();
}
