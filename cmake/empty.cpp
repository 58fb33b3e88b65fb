// Placeholder source of a library that has no code yet.
