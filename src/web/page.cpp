/*
 * Binds the module's page_ functions to methods of the page's JavaScript object through EM_JS.
 * Strings leave the module as a pointer with a byte length, and come back by copying UTF-8 into a
 * caller's buffer. Calls that wait on the user or on time (sounds, timers, boxes, questions,
 * statistics, the chooser of notes) return at once and report later by calling the export
 * melvanda_done with the caller's id and a value.
 */
#include "web/page.h"

#include <emscripten/emscripten.h>

// The page's object is handed to the module when it is made (Module.page, see web/main.js).

EM_JS(int, page_text, (int control, char* buffer, int capacity), {
    const text = Module.page.text(control);
    stringToUTF8(text, buffer, capacity);
    return lengthBytesUTF8(text);
});
// Like page_text: stringToUTF8 writes at most `capacity` bytes, terminator included, yet the full
// UTF-8 length is returned, so a result of `capacity` or more means the buffer held only part of
// the text.
EM_JS(int, page_decimal_separator, (char* buffer, int capacity), {
    const text = Module.page.decimalSeparator();
    stringToUTF8(text, buffer, capacity);
    return lengthBytesUTF8(text);
});
EM_JS(int, page_sound, (), { return Module.page.soundOn() ? 1 : 0; });

EM_JS(void, page_show_count, (int which, const char* text, int length),
      { Module.page.showCount(which, UTF8ToString(text, length)); });
// `has` is a bit mask choosing what to set: 1 the lamp, 2 the background, 4 the caption, 8 the
// size in points; what is not chosen reaches the page as -1, null or 0. For example has 5 sends
// lamp and caption, background -1 and points 0.
EM_JS(void, page_show_feedback,
      (int has, int lamp, int background, const char* caption, int length, double points), {
          Module.page.showFeedback(has & 1 ? lamp : -1, has & 2 ? background : -1,
                                   has & 4 ? UTF8ToString(caption, length) : null,
                                   has & 8 ? points : 0);
      });
EM_JS(void, page_note_count_refused, (), { Module.page.noteCountRefused(); });
EM_JS(void, page_add_key_entry, (int index, const char* text, int length),
      { Module.page.addKeyEntry(index, UTF8ToString(text, length)); });
EM_JS(void, page_set_key_text, (const char* text, int length),
      { Module.page.setKeyText(UTF8ToString(text, length)); });

EM_JS(void, page_focus_start, (), { Module.page.focusStart(); });
EM_JS(void, page_describe_panel, (const char* text, int length),
      { Module.page.describePanel(UTF8ToString(text, length)); });
EM_JS(void, page_close, (), { Module.page.close(); });

// Only asks for a repaint; the drawing itself comes when the page calls melvanda_paint.
EM_JS(void, page_invalidate, (int canvas), { Module.page.invalidate(canvas); });
EM_JS(void, page_paint_picture, (int canvas, const char* name, int length),
      { Module.page.paint.picture(canvas, UTF8ToString(name, length)); });
// Copies the source rectangle sx, sy, sw, sh of the named picture onto the destination rectangle
// dx, dy, dw, dh.
EM_JS(void, page_paint_picture_part,
      (int canvas, const char* name, int length, double sx, double sy, double sw, double sh,
       double dx, double dy, double dw, double dh),
      {
          Module.page.paint.picturePart(canvas, UTF8ToString(name, length), sx, sy, sw, sh, dx, dy,
                                        dw, dh);
      });
EM_JS(void, page_paint_line,
      (int canvas, double x1, double y1, double x2, double y2, int colour, int width),
      { Module.page.paint.line(canvas, x1, y1, x2, y2, colour, width); });
EM_JS(void, page_paint_rect,
      (int canvas, double x1, double y1, double x2, double y2, int colour, int width, int filled),
      { Module.page.paint.rect(canvas, x1, y1, x2, y2, colour, width, filled); });
EM_JS(void, page_paint_fill, (int canvas, double x1, double y1, double x2, double y2, int colour),
      { Module.page.paint.fill(canvas, x1, y1, x2, y2, colour); });
// Takes a centre and two radii, not two corners.
EM_JS(void, page_paint_ellipse,
      (int canvas, double cx, double cy, double rx, double ry, int colour, int width, int filled),
      { Module.page.paint.ellipse(canvas, cx, cy, rx, ry, colour, width, filled); });
EM_JS(void, page_paint_text,
      (int canvas, double x, double y, const char* text, int length, double points, int colour),
      { Module.page.paint.text(canvas, x, y, UTF8ToString(text, length), points, colour); });

EM_JS(int, page_picture_size, (const char* name, int length),
      { return Module.page.pictureSize(UTF8ToString(name, length)); });

// The page's side never rejects; what it reports comes back through the export melvanda_done.
EM_JS(void, page_play_sound, (const char* name, int length, int done), {
    Module.page.playSound(UTF8ToString(name, length)).then(function() {
        // The value the promise resolves with is ignored: a finished sound always reports 0.
        Module._melvanda_done(done, 0);
    });
});
// A timer reports through the same export as a sound, with 0, once roughly `milliseconds` have
// passed.
EM_JS(void, page_timer, (int milliseconds, int done), {
    setTimeout(
        function() { Module._melvanda_done(done, 0); }, milliseconds);
});
EM_JS(void, page_message_box,
      (const char* title, int titleLength, const char* text, int textLength, int information,
       int done),
      {
          Module.page
              .messageBox(UTF8ToString(title, titleLength), UTF8ToString(text, textLength),
                          information != 0)
              .then(function() { Module._melvanda_done(done, 0); });
      });
// Unlike a message box, the answer comes back: 1 for yes, 0 otherwise.
EM_JS(void, page_ask,
      (const char* title, int titleLength, const char* text, int textLength, int done), {
          Module.page.ask(UTF8ToString(title, titleLength), UTF8ToString(text, textLength))
              .then(function(yes) { Module._melvanda_done(done, yes ? 1 : 0); });
      });

EM_JS(void, page_keep_record, (const char* line, int length),
      { Module.page.keepRecord(UTF8ToString(line, length)); });
EM_JS(void, page_clear_records, (), { Module.page.clearRecords(); });
// The keeping state's name as a number: kept 0, memory 1, none 2; a name outside these also gives
// 0, as kept does.
EM_JS(int, page_keeping, (),
      { return {kept : 0, memory : 1, none : 2}[Module.page.keepingState().keeping] || 0; });
// Answers waiting for the next write are kept all the same (the page keeps them as it closes);
// only while the storage refuses them do they count as not kept.
EM_JS(int, page_unsaved_answers, (), {
    const state = Module.page.keepingState();
    return (state.keeping == 'kept' ? 0 : state.waiting) + state.lost;
});
EM_JS(void, page_show_statistics, (int done),
      { Module.page.showStatistics().then(function() { Module._melvanda_done(done, 0); }); });
// A copy of the bytes: the download outlives this call, and memory may grow meanwhile.
EM_JS(void, page_download, (const char* name, int nameLength, const char* data, int length),
      { Module.page.download(UTF8ToString(name, nameLength), HEAPU8.slice(data, data + length)); });
EM_JS(void, page_menu_check, (const char* name, int length, int checked),
      { Module.page.menuCheck(UTF8ToString(name, length), checked != 0); });
EM_JS(void, page_show_range, (int range), { Module.page.showRange(range); });
// Like page_ask, reports 1 when the chooser is accepted, else 0.
EM_JS(void, page_show_note_chooser, (int done), {
    Module.page.showNoteChooser().then(function(ok) { Module._melvanda_done(done, ok ? 1 : 0); });
});
EM_JS(void, page_microphone_open, (), { Module.page.microphone.open(); });
// Closing needs no report; opening answers later through the microphone exports.
EM_JS(void, page_microphone_close, (), { Module.page.microphone.close(); });
