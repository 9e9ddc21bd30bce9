#pragma once
// "/?" and "/help": a message box that lists the switches and the exit
// codes, for the people who deploy the product with scripts.

// The text of the box.
const wchar_t* HelpText();

// Shows the box and waits for it to be closed, unless the run is quiet ("/q"
// on the command line, or a package that asks for quiet); the program's exit
// code (0).
int ShowHelp(bool quiet);
