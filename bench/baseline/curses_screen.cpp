// The least a terminal program can do to show a screen like the calendar's: ncursesw started, a
// picture of the screen drawn from a file of lines, a key awaited. make bench measures the
// calendar's start-up, libraries and memory against it.
#include <curses.h>

#include <clocale>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::setlocale(LC_ALL, "");
  std::ifstream picture(argv[1]);
  initscr();
  raw();
  noecho();
  std::string line;
  for (int row = 0; row < LINES && std::getline(picture, line); ++row)
    mvaddstr(row, 0, line.c_str());
  refresh();
  getch();
  endwin();
  return 0;
}
