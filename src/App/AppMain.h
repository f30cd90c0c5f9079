#pragma once

// Runs the notch application until it quits; returns the process exit status.
namespace AppMain {

int run(int argc, char** argv);

} // namespace AppMain
