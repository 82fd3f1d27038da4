#include "screen.h"

#include <stdexcept>

namespace {

// The colours that the attributes of the dialogue's palette are shown in,
// by their ANSI numbers.
struct Colour {
	char attribute;
	const char *ansi;
};

const Colour colours[] = {
	{0x09, "94"}, {0x0A, "92"}, {0x0B, "96"}, {0x0C, "91"}, {0x0D, "95"},
};

const char *ansicolour(char attribute)
{
	for (const Colour &c : colours)
		if (c.attribute == attribute)
			return c.ansi;
	throw std::runtime_error("no colour has the attribute " +
	                         std::to_string(int(attribute)));
}

// Calls text for each character of the session and colour for each colour
// marker.
template <typename Text, typename Marker>
void walk(const std::string &session, Text text, Marker colour)
{
	for (std::string::size_type i = 0; i < session.size(); i++) {
		if (session[i] == '\001' && i + 1 < session.size())
			colour(session[++i]);
		else
			text(session[i]);
	}
}

// A terminal ends each line with a carriage return.
std::string line(char c)
{
	return c == '\n' ? "\r\n" : std::string(1, c);
}

std::string ansishows(const std::string &session)
{
	std::string s;
	walk(session, [&](char c) { s += line(c); },
	     [&](char a) { s += std::string("\033[") + ansicolour(a) + ";40m"; });
	return s;
}

std::string plainshows(const std::string &session)
{
	std::string s;
	walk(session, [&](char c) { s += line(c); }, [](char) {});
	return s;
}

// The console draws a colour when text follows in it, so a change that
// no text follows, or that leaves the colour as it was, shows nothing; a
// line end is no text.  It does not pass the bell on.  It writes the
// background only where it changes: on a console painted another colour
// (painted true), the first colour that the program sets brings black.
std::string wineshows(const std::string &session, bool painted)
{
	std::string s;
	int drawn = -1, set = -1;
	walk(session,
	     [&](char c) {
		     if (c == '\a')
			     return;
		     if (set != drawn && c != '\n') {
			     s += std::string("\033[") + ansicolour(char(set)) + "m";
			     if (painted && drawn == -1)
				     s += "\033[40m";
			     drawn = set;
		     }
		     s += line(c);
	     },
	     [&](char a) { set = a; });
	return s;
}

std::string wineblackshows(const std::string &session)
{
	return wineshows(session, false);
}

std::string winepaintedshows(const std::string &session)
{
	return wineshows(session, true);
}

std::string asis(const std::string &seen)
{
	return seen;
}

// The console hides the cursor around each piece that it draws.
std::string withoutcursor(const std::string &seen)
{
	std::string s = seen;
	for (const std::string sequence : {"\033[?25l", "\033[?25h"}) {
		std::string::size_type at;
		while ((at = s.find(sequence)) != std::string::npos)
			s.erase(at, sequence.size());
	}
	return s;
}

// Painting a console's screen ends with the cursor at its home; what comes
// before is the paint.  Nothing counts as shown until the paint is done.
std::string afterthepaint(const std::string &seen)
{
	const std::string home = "\033[H";
	std::string s = withoutcursor(seen);
	std::string::size_type at = s.find(home);
	return at == std::string::npos ? "" : s.substr(at + home.size());
}

} // namespace

const Screen ansiterminal = {ansishows, asis, '\n'};
const Screen plainterminal = {plainshows, asis, '\n'};
const Screen wineconsole = {wineblackshows, withoutcursor, '\r'};
const Screen winepaintedconsole = {winepaintedshows, afterthepaint, '\r'};

std::string session(const Steps &steps)
{
	std::string s;
	for (const Step &step : steps)
		s += step.shows + step.types;
	return s;
}

void play(Terminal &t, const Screen &screen, const Steps &steps)
{
	std::string sofar;
	for (const Step &step : steps) {
		sofar += step.shows;
		t.expectscreen(screen.shows(sofar), screen.filter);
		std::string keys = step.types;
		for (char &c : keys)
			if (c == '\n')
				c = screen.enter;
		t.type(keys);
		sofar += step.types;
	}
}
