<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>AddonsDialog</name>
    <message>
        <source>Giants patch 1.4</source>
        <translation>Patch 1.4 di Giants</translation>
    </message>
    <message>
        <source>: patch 1.4 missing</source>
        <translation>: patch 1.4 mancante</translation>
    </message>
    <message>
        <source>Whether or not you&apos;ve got important addons</source>
        <translation>Hai gli add-on importanti?</translation>
    </message>
    <message>
        <source>PMS map pack 1 (1 additional map)</source>
        <translation>Map pack PMS 1 (1 mappa in più)</translation>
    </message>
    <message>
        <source>Unofficial map pack 1 (24 maps)</source>
        <translation>Map pack non ufficiale 1 (24 mappe)</translation>
    </message>
    <message>
        <source>GMM (for playing usermade maps)</source>
        <translation>GMM (per le mappe degli utenti)</translation>
    </message>
    <message>
        <source>You can get Giants stuff from these sites:</source>
        <translation>Trovi tutto per Giants su questi siti:</translation>
    </message>
    <message>
        <source>Get rid of censorship in US version</source>
        <translation>Rimuovi la censura della versione USA</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Scan again</source>
        <translation>Rianalizza</translation>
    </message>
    <message>
        <source>Download -&gt;</source>
        <translation>Scarica -&gt;</translation>
    </message>
    <message>
        <source>: missing</source>
        <translation>: mancante</translation>
    </message>
    <message>
        <source>: present</source>
        <translation>: presente</translation>
    </message>
    <message>
        <source>: missing (required!)</source>
        <translation>: mancante (necessario!)</translation>
    </message>
    <message>
        <source>Giants: not found</source>
        <translation>Giants: non trovato</translation>
    </message>
    <message>
        <source>Choose its folder...</source>
        <translation>Scegli la sua cartella...</translation>
    </message>
    <message>
        <source>: not known</source>
        <translation>: non noto</translation>
    </message>
    <message>
        <source>You&apos;ve got a censored Giants version with Delphi wearing a top?

Help is just a click away!

So do you really want me to remove the censoring?

(note that the international Giants version is not censored;
they censored the US version to get a lower ESRB rating)</source>
        <translation>Hai una versione censurata di Giants in cui Delphi indossa un top?

La soluzione è a un clic di distanza!

Vuoi davvero che rimuova la censura?

(la versione internazionale di Giants non è censurata;
quella USA è stata censurata per ottenere una classificazione ESRB più bassa)</translation>
    </message>
</context>
<context>
    <name>Alerts</name>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 giocatori su %2</translation>
    </message>
    <message>
        <source>A slot is free on %1</source>
        <translation>C&apos;è un posto libero su %1</translation>
    </message>
    <message>
        <source>%1 answers again</source>
        <translation>%1 risponde di nuovo</translation>
    </message>
    <message>
        <source>%1 plays on %2</source>
        <translation>%1 gioca su %2</translation>
    </message>
    <message>
        <source>Map: %1</source>
        <translation>Mappa: %1</translation>
    </message>
    <message>
        <source>%1 (and %2 more)</source>
        <translation>%1 (e altri %2)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>e altri %1</translation>
    </message>
</context>
<context>
    <name>BandTexts</name>
    <message>
        <source>%1 / ? players</source>
        <translation>%1 / ? giocatori</translation>
    </message>
    <message>
        <source>%1 / %2 players</source>
        <translation>%1 / %2 giocatori</translation>
    </message>
    <message>
        <source>slot</source>
        <translation>posto</translation>
    </message>
    <message>
        <source>slot %1</source>
        <translation>posto %1</translation>
    </message>
    <message>
        <source>frags</source>
        <translation>frag</translation>
    </message>
    <message numerus="yes">
        <source>%n frag</source>
        <translation>
            <numerusform>%n frag</numerusform>
            <numerusform>%n frag</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frags</source>
        <translation>
            <numerusform>%n frag</numerusform>
            <numerusform>%n frag</numerusform>
        </translation>
    </message>
    <message>
        <source>deaths</source>
        <translation>morti</translation>
    </message>
    <message numerus="yes">
        <source>%n death</source>
        <translation>
            <numerusform>%n morte</numerusform>
            <numerusform>%n morti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n deaths</source>
        <translation>
            <numerusform>%n morte</numerusform>
            <numerusform>%n morti</numerusform>
        </translation>
    </message>
    <message>
        <source>ping</source>
        <translation>ping</translation>
    </message>
    <message>
        <source>ping %1 ms</source>
        <translation>ping %1 ms</translation>
    </message>
</context>
<context>
    <name>Counts</name>
    <message numerus="yes">
        <source>%n frame captured</source>
        <translation>
            <numerusform>%n frame catturato</numerusform>
            <numerusform>%n frame catturati</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frames captured</source>
        <translation>
            <numerusform>%n frame catturato</numerusform>
            <numerusform>%n frame catturati</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n dropped by the kernel</source>
        <translation>
            <numerusform>, %n scartato dal kernel</numerusform>
            <numerusform>, %n scartati dal kernel</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP reply from port 8911</source>
        <translation>
            <numerusform>, %n risposta UDP dalla porta 8911</numerusform>
            <numerusform>, %n risposte UDP dalla porta 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n UDP replies from port 8911</source>
        <translation>
            <numerusform>, %n risposta UDP dalla porta 8911</numerusform>
            <numerusform>, %n risposte UDP dalla porta 8911</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants reply</source>
        <translation>
            <numerusform>, %n risposta Giants</numerusform>
            <numerusform>, %n risposte Giants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n Giants replies</source>
        <translation>
            <numerusform>, %n risposta Giants</numerusform>
            <numerusform>, %n risposte Giants</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n server</source>
        <translation>
            <numerusform>, %n server</numerusform>
            <numerusform>, %n server</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n servers</source>
        <translation>
            <numerusform>, %n server</numerusform>
            <numerusform>, %n server</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing seen yet: %1.</source>
        <translation>Nulla ricevuto finora: %1.</translation>
    </message>
    <message>
        <source>
No reply of a Giants server in the capture file so far.</source>
        <translation>
Finora nessuna risposta di un server Giants nel file di cattura.</translation>
    </message>
    <message>
        <source>
Check the adapter: -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Controlla la scheda di rete: -D le elenca, -i NOME ne sceglie un&apos;altra; il permesso di cattura: setcap cap_net_raw=eip su vantorel-capture; e se qualcosa qui interroga i server, come fa la schermata multigiocatore del gioco.</translation>
    </message>
    <message>
        <source>
Check the adapter (&quot;%1&quot; now): -D lists them, -i NAME picks another; the capture right: setcap cap_net_raw=eip on vantorel-capture; and whether anything here is querying the servers, as the game&apos;s multiplayer screen does.</source>
        <translation>
Controlla la scheda di rete (ora &quot;%1&quot;): -D le elenca, -i NOME ne sceglie un&apos;altra; il permesso di cattura: setcap cap_net_raw=eip su vantorel-capture; e se qualcosa qui interroga i server, come fa la schermata multigiocatore del gioco.</translation>
    </message>
    <message>
        <source>
Frames come, but no Giants server&apos;s reply among them: is anything here querying the Giants servers?</source>
        <translation>
Arrivano frame, ma nessuna risposta di un server Giants: qualcosa qui interroga i server Giants?</translation>
    </message>
    <message>
        <source>
Query mode is on; no server has answered yet: check the names asked and that UDP to port 8911 gets out.</source>
        <translation>
La modalità di interrogazione è attiva; nessun server ha ancora risposto: controlla i nomi interrogati e che l&apos;UDP verso la porta 8911 esca.</translation>
    </message>
    <message>
        <source>
Query mode asks the servers itself: the Servers button, --query HOST, --servers FILE, --lan, or today&apos;s servers from the community&apos;s list: --master, or &quot;Ask the community server list&quot; in Options.</source>
        <translation>
La modalità di interrogazione interroga da sé i server: il pulsante Server, --query HOST, --servers FILE, --lan, o i server di oggi dall&apos;elenco della comunità: --master, o &quot;Consulta l&apos;elenco della comunità&quot; in Opzioni.</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Join</source>
        <translation>Entra</translation>
    </message>
</context>
<context>
    <name>EmptyState</name>
    <message>
        <source>Tried: reading the capture file.</source>
        <translation>Tentato: lettura del file di cattura.</translation>
    </message>
    <message>
        <source>Tried: no capture, there is no adapter to capture on.</source>
        <translation>Tentato: nessuna cattura, non c&apos;è una scheda di rete su cui catturare.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, running.</source>
        <translation>Tentato: cattura su &quot;%1&quot;, in corso.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which did not start.</source>
        <translation>Tentato: cattura su &quot;%1&quot;, che non è partita.</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, not allowed: %2</source>
        <translation>Tentato: cattura su &quot;%1&quot;, non consentita: %2</translation>
    </message>
    <message>
        <source>Tried: capture on &quot;%1&quot;, which failed: %2</source>
        <translation>Tentato: cattura su &quot;%1&quot;, non riuscita: %2</translation>
    </message>
    <message>
        <source>No server was asked: the list of servers to ask is empty.</source>
        <translation>Nessun server interrogato: l&apos;elenco dei server da interrogare è vuoto.</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 e altri %2</translation>
    </message>
    <message numerus="yes">
        <source>Asked %n server: %1.</source>
        <translation>
            <numerusform>%n server interrogato: %1.</numerusform>
            <numerusform>%n server interrogati: %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Asked %n servers: %1.</source>
        <translation>
            <numerusform>%n server interrogato: %1.</numerusform>
            <numerusform>%n server interrogati: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 in &quot;%2&quot;</source>
        <translation>%1 in &quot;%2&quot;</translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n server is hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Nessun server in questa vista; %n server è nascosto: %1 (e in &quot;%2&quot;).</numerusform>
            <numerusform>Nessun server in questa vista; %n server sono nascosti: %1 (e in &quot;%2&quot;).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>No server in this view; %n servers are hidden: %1 (and in &quot;%2&quot;).</source>
        <translation>
            <numerusform>Nessun server in questa vista; %n server è nascosto: %1 (e in &quot;%2&quot;).</numerusform>
            <numerusform>Nessun server in questa vista; %n server sono nascosti: %1 (e in &quot;%2&quot;).</numerusform>
        </translation>
    </message>
    <message>
        <source>The community server list was not asked.</source>
        <translation>L&apos;elenco dei server della comunità non è stato consultato.</translation>
    </message>
    <message>
        <source>The community server list was asked and could not be read.</source>
        <translation>L&apos;elenco dei server della comunità è stato consultato, ma non è stato possibile leggerlo.</translation>
    </message>
    <message>
        <source>The community server list is asked.</source>
        <translation>L&apos;elenco dei server della comunità viene consultato.</translation>
    </message>
    <message>
        <source>Ask the community list</source>
        <translation>Consulta l&apos;elenco della comunità</translation>
    </message>
    <message>
        <source>Add a server...</source>
        <translation>Aggiungi un server...</translation>
    </message>
    <message>
        <source>How to allow capture</source>
        <translation>Come consentire la cattura</translation>
    </message>
</context>
<context>
    <name>GameFolder</name>
    <message>
        <source>no game folder was given</source>
        <translation>non è stata indicata alcuna cartella del gioco</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no folder on this system</source>
        <translation>&quot;%1&quot; non indica alcuna cartella su questo sistema</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder</source>
        <translation>&quot;%1&quot; non è una cartella</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be read: %2</source>
        <translation>&quot;%1&quot; non può essere letta: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not exist</source>
        <translation>&quot;%1&quot; non esiste</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no %2 (looked for %3, in any letter case)</source>
        <translation>&quot;%1&quot; non contiene %2 (cercato %3, con qualsiasi uso di maiuscole e minuscole)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has %2 but no %3 (looked for %4, in any letter case)</source>
        <translation>&quot;%1&quot; contiene %2 ma non %3 (cercato %4, con qualsiasi uso di maiuscole e minuscole)</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Right-click games to join or watch them.</source>
        <translation>Clic destro su una partita per entrarci o seguirla.</translation>
    </message>
    <message>
        <source>A joinable Giants server</source>
        <translation>Un server Giants in cui puoi entrare</translation>
    </message>
    <message>
        <source>A server you can&apos;t join (reason is shown)</source>
        <translation>Un server in cui non puoi entrare (il motivo è indicato)</translation>
    </message>
    <message>
        <source>A joinable Giants server playing a GMM map
(if you&apos;ve got GMM installed - if not that server is shown under not joinable)</source>
        <translation>Un server Giants in cui puoi entrare, su una mappa GMM
(se hai GMM - altrimenti quel server appare tra quelli in cui non puoi entrare)</translation>
    </message>
    <message>
        <source>An outdated server - most likely it&apos;s dead and not joinable any more</source>
        <translation>Un server scaduto - molto probabilmente è spento e non puoi più entrarci</translation>
    </message>
    <message>
        <source>Each face stands for a team of that race</source>
        <translation>Ogni volto rappresenta una squadra di quella razza</translation>
    </message>
    <message>
        <source>Big blue text stands for original PMS maps (here: Lost World)</source>
        <translation>Il testo grande blu indica le mappe PMS originali (qui: Mondo perduto)</translation>
    </message>
    <message>
        <source>Capture the Smartie</source>
        <translation>Cattura lo Smartie</translation>
    </message>
    <message>
        <source>Base build</source>
        <translation>Costruzione base</translation>
    </message>
    <message>
        <source>Full base</source>
        <translation>Base completa</translation>
    </message>
    <message>
        <source>Party house only (opposite of Full Base)</source>
        <translation>Solo Party House (il contrario di Base completa)</translation>
    </message>
    <message>
        <source>Defend the base</source>
        <translation>Difendi la base</translation>
    </message>
    <message>
        <source>Unknown game type</source>
        <translation>Modalità sconosciuta</translation>
    </message>
    <message>
        <source>The following add-ons are known to this tool:</source>
        <translation>Questo programma conosce i seguenti add-on:</translation>
    </message>
    <message>
        <source>GMM (Giants Mod Manager): required for usermade maps but not for those in the following 2 map packs</source>
        <translation>GMM (Giants Mod Manager): necessario per le mappe degli utenti, tranne quelle dei 2 map pack seguenti</translation>
    </message>
    <message>
        <source>PMS map pack 1: contains the &quot;Mecc vs. Mecc VI&quot; map by the authors of Giants</source>
        <translation>Map pack PMS 1: contiene la mappa &quot;Mecc vs. Mecc VI&quot; degli autori di Giants</translation>
    </message>
    <message>
        <source>Unofficial map pack 1: contains 24 maps made by various authors</source>
        <translation>Map pack non ufficiale 1: contiene 24 mappe di vari autori</translation>
    </message>
    <message>
        <source>(3/1) before a player&apos;s name: frags/deaths; Options can add the slot and the ping</source>
        <translation>(3/1) prima del nome di un giocatore: frag/morti; in Opzioni puoi aggiungere posto e ping</translation>
    </message>
</context>
<context>
    <name>HistoryPlot</name>
    <message>
        <source>No replies kept yet</source>
        <translation>Ancora nessuna risposta conservata</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Impossibile scrivere %1: %2</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Cronologia di %1</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Salva come CSV...</translation>
    </message>
    <message>
        <source>Save as JSON...</source>
        <translation>Salva come JSON...</translation>
    </message>
    <message>
        <source>Save as JSON</source>
        <translation>Salva come JSON</translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation>Salva come CSV</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>File JSON (*.json)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>File CSV (*.csv)</translation>
    </message>
    <message numerus="yes">
        <source>%n replies kept</source>
        <translation>
            <numerusform>%n risposta conservata</numerusform>
            <numerusform>%n risposte conservate</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n older replies were dropped, the last of them from %1, to keep the history within its share of memory</source>
        <translation>
            <numerusform>; %n risposta più vecchia è stata scartata, delle %1, per tenere la cronologia nella sua quota di memoria</numerusform>
            <numerusform>; %n risposte più vecchie sono state scartate, l&apos;ultima delle %1, per tenere la cronologia nella sua quota di memoria</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Join</name>
    <message>
        <source>This game is full.
</source>
        <translation>Questa partita è piena.
</translation>
    </message>
    <message>
        <source>This server is using an outdated Giants version.
</source>
        <translation>Questo server usa una vecchia versione di Giants.
</translation>
    </message>
    <message>
        <source>This server is using a newer Giants version than yours. Update your game to join it.
</source>
        <translation>Questo server usa una versione di Giants più recente della tua. Aggiorna il gioco per entrarci.
</translation>
    </message>
    <message>
        <source>This server does not allow new players.
</source>
        <translation>Questo server non accetta nuovi giocatori.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the PMS map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Non hai il map pack PMS 1, che questo server usa. Fai clic su &quot;Add-on&quot; e scaricalo prima.
</translation>
    </message>
    <message>
        <source>You don&apos;t have the unofficial map pack 1 but the server is using it. Click &quot;Addons&quot; and download it first.
</source>
        <translation>Non hai il map pack non ufficiale 1, che questo server usa. Fai clic su &quot;Add-on&quot; e scaricalo prima.
</translation>
    </message>
    <message>
        <source>This is a GMM game but you don&apos;t have GMM installed. Click &quot;Addons&quot; and download it first.
</source>
        <translation>È una partita GMM, ma GMM non è installato. Fai clic su &quot;Add-on&quot; e scaricalo prima.
</translation>
    </message>
    <message>
        <source>This server does not seem to be existing any more.
</source>
        <translation>Questo server sembra non esistere più.
</translation>
    </message>
    <message>
        <source>
Do you really want to join that server?</source>
        <translation>
Vuoi davvero entrare in quel server?</translation>
    </message>
    <message>
        <source>The game could not be started.
</source>
        <translation>Non è stato possibile avviare il gioco.
</translation>
    </message>
</context>
<context>
    <name>ListAccessible</name>
    <message>
        <source>no team</source>
        <translation>nessuna squadra</translation>
    </message>
    <message>
        <source>team %1</source>
        <translation>squadra %1</translation>
    </message>
    <message>
        <source>%1 of %2 players</source>
        <translation>%1 giocatori su %2</translation>
    </message>
    <message>
        <source>Server list</source>
        <translation>Elenco dei server</translation>
    </message>
    <message>
        <source>%1, did not answer, last asked at %2</source>
        <translation>%1, non ha risposto, ultima interrogazione alle %2</translation>
    </message>
</context>
<context>
    <name>ListDrawing</name>
    <message>
        <source>Did not answer; last asked at %1.</source>
        <translation>Non ha risposto; ultima interrogazione alle %1.</translation>
    </message>
</context>
<context>
    <name>ListFilterBar</name>
    <message>
        <source>Search servers, maps, players (Ctrl+F)</source>
        <translation>Cerca server, mappe, giocatori (Ctrl+F)</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Ordina per</translation>
    </message>
    <message>
        <source>First heard</source>
        <translation>Arrivo</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Giocatori</translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation>Latenza</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Mappa</translation>
    </message>
    <message>
        <source>Not full</source>
        <translation>Non pieno</translation>
    </message>
    <message>
        <source>Not empty</source>
        <translation>Non vuoto</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Cerca</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Open</source>
        <translation>Aperti</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Chiusi</translation>
    </message>
    <message>
        <source>Outdated</source>
        <translation>Scaduti</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source> - replay finished</source>
        <translation> - riproduzione terminata</translation>
    </message>
    <message>
        <source> - replay stopped</source>
        <translation> - riproduzione interrotta</translation>
    </message>
    <message>
        <source>The capture file &quot;%1&quot; could not be read to its end:
%2</source>
        <translation>Non è stato possibile leggere il file di cattura &quot;%1&quot; fino alla fine:
%2</translation>
    </message>
    <message>
        <source> - only asking the servers, not listening</source>
        <translation> - solo interrogazione dei server, senza ascolto</translation>
    </message>
    <message>
        <source>Capture is not allowed: %1; only asking the servers.</source>
        <translation>La cattura non è consentita: %1; i server vengono solo interrogati.</translation>
    </message>
    <message>
        <source>Capture failed: %1; only asking the servers.</source>
        <translation>La cattura non è riuscita: %1; i server vengono solo interrogati.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>Addons</source>
        <translation>Add-on</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Cerca...</translation>
    </message>
    <message>
        <source>Search servers, maps and players (Ctrl+F)</source>
        <translation>Cerca server, mappe e giocatori (Ctrl+F)</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Entra tramite indirizzo...</translation>
    </message>
    <message>
        <source>Join a server by its address (Ctrl+J)</source>
        <translation>Entra in un server tramite il suo indirizzo (Ctrl+J)</translation>
    </message>
</context>
<context>
    <name>MissingGame</name>
    <message>
        <source>The game folder %1.</source>
        <translation>La cartella del gioco %1.</translation>
    </message>
    <message>
        <source>Giants was not found. The list works without it; to join a game, choose its folder in &quot;Addons&quot;.</source>
        <translation>Giants non è stato trovato. L&apos;elenco funziona anche senza; per entrare in una partita, scegli la sua cartella in &quot;Add-on&quot;.</translation>
    </message>
    <message>
        <source>Giants was not found on this machine, so this game cannot be joined yet.
</source>
        <translation>Giants non è stato trovato su questo computer, quindi non puoi ancora entrare in questa partita.
</translation>
    </message>
    <message>
        <source>
Do you want to choose the folder Giants is installed in (the one that holds Giants.exe)?</source>
        <translation>
Vuoi scegliere la cartella in cui è installato Giants (quella che contiene Giants.exe)?</translation>
    </message>
    <message>
        <source>That folder does not hold the game: %1.

Do you want to choose another?</source>
        <translation>Quella cartella non contiene il gioco: %1.

Vuoi sceglierne un&apos;altra?</translation>
    </message>
    <message>
        <source>Choose the Giants folder</source>
        <translation>Scegli la cartella di Giants</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>Hide host on dedicated servers</source>
        <translation>Nascondi l&apos;host se dedicato</translation>
    </message>
    <message>
        <source>Show player frags</source>
        <translation>Mostra i frag</translation>
    </message>
    <message>
        <source>Show player deaths</source>
        <translation>Mostra le morti</translation>
    </message>
    <message>
        <source>Show player ping</source>
        <translation>Mostra il ping</translation>
    </message>
    <message>
        <source>Show player index</source>
        <translation>Mostra il posto</translation>
    </message>
    <message>
        <source>Desktop alerts: a free slot, a server back, a friend</source>
        <translation>Notifiche: posto libero, server che torna, amico</translation>
    </message>
    <message>
        <source>Friends, one name a line:</source>
        <translation>Amici, un nome per riga:</translation>
    </message>
    <message>
        <source>Ask the community server list</source>
        <translation>Consulta l&apos;elenco della comunità</translation>
    </message>
    <message>
        <source>Giants to join with:</source>
        <translation>Giants con cui entrare:</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>No Giants was found. Choose the folder that holds Giants.exe.</source>
        <translation>Nessun Giants trovato. Scegli la cartella che contiene Giants.exe.</translation>
    </message>
    <message>
        <source>%1
Started by %2</source>
        <translation>%1
Avviato da %2</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Lingua:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatica</translation>
    </message>
</context>
<context>
    <name>ServerActions</name>
    <message>
        <source>Join address...</source>
        <translation>Entra tramite indirizzo...</translation>
    </message>
    <message>
        <source>Join address</source>
        <translation>Entra tramite indirizzo</translation>
    </message>
    <message>
        <source>Server address (address or address:port):</source>
        <translation>Indirizzo del server (indirizzo o indirizzo:porta):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a server address.
Type it as 1.2.3.4 or 1.2.3.4:8911.</source>
        <translation>&quot;%1&quot; non è un indirizzo di server.
Scrivilo come 1.2.3.4 o 1.2.3.4:8911.</translation>
    </message>
    <message>
        <source>%1 has not answered, so it cannot be checked and joined.</source>
        <translation>%1 non ha risposto, quindi non si può controllare né entrarci.</translation>
    </message>
    <message>
        <source>%1 did not answer, so it cannot be joined.</source>
        <translation>%1 non ha risposto, quindi non puoi entrarci.</translation>
    </message>
</context>
<context>
    <name>ServerListDialog</name>
    <message>
        <source>Servers to ask</source>
        <translation>Server da interrogare</translation>
    </message>
    <message>
        <source>Vantorel asks these servers. Address or name, :port if not 8911:</source>
        <translation>Vantorel interroga questi server. Indirizzo o nome, :porta se non è 8911:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>already in the list</source>
        <translation>già nell&apos;elenco</translation>
    </message>
</context>
<context>
    <name>ServerListView</name>
    <message>
        <source>Join this game</source>
        <translation>Entra in questa partita</translation>
    </message>
    <message>
        <source>Watch this game</source>
        <translation>Segui questa partita</translation>
    </message>
    <message>
        <source>History...</source>
        <translation>Cronologia...</translation>
    </message>
    <message>
        <source>Copy address</source>
        <translation>Copia indirizzo</translation>
    </message>
    <message>
        <source>Refresh this server</source>
        <translation>Aggiorna questo server</translation>
    </message>
    <message>
        <source>Join address...</source>
        <translation>Entra tramite indirizzo...</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>version 1.0</source>
        <translation>versione 1.0</translation>
    </message>
    <message>
        <source>Servers show as they answer; tick the community list in Options</source>
        <translation>I server appaiono quando rispondono; in Opzioni c&apos;è l&apos;elenco della comunità</translation>
    </message>
</context>
<context>
    <name>WatchBar</name>
    <message>
        <source>History...</source>
        <translation>Cronologia...</translation>
    </message>
</context>
</TS>
