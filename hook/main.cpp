// The hook tool the coding agents run. It never prints and always exits 0.
int main() { return 0; }
