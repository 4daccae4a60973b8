// What the Windows programs do first, before the settings are read: the console of the
// program that started this one taken for the standard streams it was not given (the game
// alone: it is a program of the GUI subsystem, which gets no console of its own), standard
// streams that pass bytes as they are, and the system's timer at its finest.
#pragma once

namespace pc {

// Joins the console of the program that started this one, when it has one (cmd,
// PowerShell, the console launcher zapnik.com), and writes standard output and standard
// error there unless they were given (a file, a pipe, the null device). Standard input is
// left alone: a shell that did not wait for this program reads that console itself.
// Started from Explorer, there is no console, and the streams stay unopened.
void use_parent_console();

void start_on_windows();

}  // namespace pc
