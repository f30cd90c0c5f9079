// The built-in tab stores live in this library; each store has its own file.
