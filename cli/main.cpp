// Placeholder entry point of the command-line tool.
int main() { return 0; }
