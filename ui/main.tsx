// Placeholder entry: the UI layer replaces this with the application.
const root = document.getElementById('root');
if (root) {
  const note = document.createElement('p');
  note.textContent = 'Quillon is starting…';
  note.style.padding = '24px';
  root.append(note);
}
