// Placeholder so the shell library has a source until the shell lands.
