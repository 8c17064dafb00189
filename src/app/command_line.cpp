/*
 * Turns the raw command line into a VozurCommandLine by cutting one token at a time off a
 * shrinking remainder. A switch sets its field or announces a value; the first other token with no
 * value awaited ends the scan and takes the remainder as the drawing. JoinArguments builds such a
 * line from separate arguments, quoting them the way the tokenizer undoes.
 */
#include "app/command_line.h"

namespace StartModule {

namespace {

// Takes the next token off the remainder; false when nothing is left.
bool nextToken(QString& rest, QString& token)
{
    int i = 0;
    while (i < rest.size() && rest.at(i) == QLatin1Char(' '))
        ++i;
    rest = rest.mid(i);
    if (rest.isEmpty())
        return false;
    if (rest.at(0) == QLatin1Char('"')) {
        const int close = rest.indexOf(QLatin1Char('"'), 1);
        // With no closing quote the whole remainder becomes the token, opening quote included.
        if (close < 0) {
            token = rest;
            rest.clear();
        } else {
            // For "a b" -m in the remainder the token is a b without quotes and " -m" stays; the
            // blank in front is skipped by the next call.
            token = rest.mid(1, close - 1);
            rest = rest.mid(close + 1);
        }
        return true;
    }
    const int blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        token = rest;
        rest.clear();
    } else {
        token = rest.left(blank);
        rest = rest.mid(blank + 1);
    }
    return true;
}

// The value the next non-switch token supplies; switches in between leave it waiting.
enum class Pending { None, TextFolder, Drawing, Skip };

} // namespace

VozurCommandLine ParseCommandLine(const QString& line)
{
    VozurCommandLine cl;
    // Tests the uncut line, so a trailing blank makes this false while debug is still set below.
    cl.debugAlone = (line == QLatin1String("-DEBUG"));
    QString rest = line;
    QString token;
    Pending pending = Pending::None;
    while (nextToken(rest, token)) {
        if (token == QLatin1String("-DEBUG") || token == QLatin1String("-debug")) {
            cl.debug = true;
        } else if (token == QLatin1String("-X") || token == QLatin1String("-x")) {
            cl.qsxConversion = true;
        } else if (token == QLatin1String("-m")) {
            cl.gaikouMenu = true;
        } else if (token == QLatin1String("-j") || token == QLatin1String("-J")) {
            cl.jpeg = true;
        } else if (token == QLatin1String("-po")) {
            // "-po" and "-po2" must be tested before the "-p" prefix below, which would swallow
            // them.
            cl.povMode = 1;
        } else if (token == QLatin1String("-po2")) {
            cl.povMode = 2;
        } else if (token == QLatin1String("-abo")) {
            cl.noTateguModel = true;
        } else if (token == QLatin1String("-hwh") || token == QLatin1String("-hws")
                   || token == QLatin1String("-lisp")) {
            // accepted, no effect
        } else if (token == QLatin1String("-shitaPic")) {
            cl.shitaPic = true;
        } else if (token == QLatin1String("-shitaQSZ")) {
            cl.shitaQSZ = true;
            // Takes just one token, so switches after this drawing are still read.
            pending = Pending::Drawing;
        } else if (token == QLatin1String("-tp")) {
            pending = Pending::TextFolder;
        } else if (token == QLatin1String("-dummy")) {
            pending = Pending::Skip;
        } else if (token.startsWith(QLatin1String("-p"))) {
            // "-p" with its value: accepted, no effect
        } else if (pending != Pending::None) {
            // Skip matches neither branch: the value is dropped.
            if (pending == Pending::TextFolder)
                cl.textFolder = token;
            else if (pending == Pending::Drawing)
                cl.drawing = token;
            pending = Pending::None;
        } else {
            // The drawing takes the rest of the line, switches included.
            cl.drawing = rest.isEmpty() ? token : token + QLatin1Char(' ') + rest;
            break;
        }
    }
    return cl;
}

QString JoinArguments(const QStringList& args)
{
    QStringList parts;
    for (const QString& a : args) {
        // An argument that already holds a quote is passed on unchanged, since a second pair would
        // end the token early.
        if (a.contains(QLatin1Char(' ')) && !a.contains(QLatin1Char('"')))
            parts << QLatin1Char('"') + a + QLatin1Char('"');
        else
            parts << a;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace StartModule
