/* Demo rows: one school year (September 2026 to early July 2027) of meal
   passages for 360 pupils and staff in five regimes, at a few tariffs, and a
   prepaid purse for everyone. Deterministic: the same rows on every run. */

INSERT INTO REGIME (ID, DESIGNATION) VALUES (1, 'Demi-pensionnaire');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (2, 'Interne');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (3, 'Commensal');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (4, 'Externe');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (5, 'Personnel');

SET TERM ^ ;

EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
  DECLARE R INTEGER;
  DECLARE NOMS VARCHAR(400) = 'MARTIN    BERNARD   THOMAS    PETIT     ROBERT    RICHARD   DURAND    DUBOIS    MOREAU    LAURENT   SIMON     MICHEL    LEFEBVRE  LEROY     ROUX      DAVID     BERTRAND  MOREL     FOURNIER  GIRARD    ';
  DECLARE PRENOMS VARCHAR(400) = 'Emma      Louise    Jade      Alice     Chloe     Lina      Mila      Lea       Gabriel   Louis     Raphael   Jules     Adam      Lucas     Leo       Hugo      Arthur    Nathan    Ines      Sacha     Camille   Manon     Theo      Zoe       Paul      ';
  DECLARE CLASSES VARCHAR(100) = '6A  6B  5A  5B  4A  4B  3A  3B  ';
BEGIN
  WHILE (I <= 360) DO
  BEGIN
    /* 5 in 10 half-boarders, 2 boarders, 2 day pupils, 1 staff or guest */
    R = CASE MOD(I, 10)
          WHEN 0 THEN 2 WHEN 5 THEN 2
          WHEN 3 THEN 4 WHEN 8 THEN 4
          WHEN 9 THEN IIF(MOD(I, 20) = 9, 5, 3)
          ELSE 1 END;
    INSERT INTO INDIVIDU (ID, NOM, PRENOM, CLASSE, REGIME) VALUES (
      :I,
      TRIM(SUBSTRING(:NOMS FROM MOD(:I * 7, 20) * 10 + 1 FOR 10)),
      TRIM(SUBSTRING(:PRENOMS FROM MOD(:I * 11, 25) * 10 + 1 FOR 10)),
      IIF(:R IN (3, 5), NULL, TRIM(SUBSTRING(:CLASSES FROM MOD(:I, 8) * 4 + 1 FOR 4))),
      :R);
    I = I + 1;
  END
END^

EXECUTE BLOCK AS
  DECLARE D DATE = '2026-09-01';
  DECLARE WD INTEGER;
  DECLARE N INTEGER;
  DECLARE P INTEGER;
  DECLARE R INTEGER;
  DECLARE M NUMERIC(15,2);
BEGIN
  WHILE (D <= '2027-07-02') DO
  BEGIN
    WD = EXTRACT(WEEKDAY FROM D); /* 0 = Sunday */
    N = D - DATE '2026-09-01';
    IF (WD BETWEEN 1 AND 5
        AND NOT (D BETWEEN '2026-10-17' AND '2026-11-01')
        AND NOT (D BETWEEN '2026-12-19' AND '2027-01-03')
        AND NOT (D BETWEEN '2027-02-13' AND '2027-03-01')
        AND NOT (D BETWEEN '2027-04-10' AND '2027-04-26')) THEN
    BEGIN
      FOR SELECT ID, REGIME FROM INDIVIDU INTO :P, :R DO
      BEGIN
        M = NULL;
        IF (R = 1 AND WD <> 3 AND MOD(P * 13 + N, 17) <> 0) THEN
          M = 3.20;
        ELSE IF (R = 2 AND MOD(P + N, 23) <> 0) THEN
          M = 2.95;
        ELSE IF (R = 3 AND MOD(P + N, 3) = 0) THEN
          M = 4.60;
        ELSE IF (R = 4 AND MOD(P * 5 + N, 4) = 0) THEN
          /* tickets went up in January */
          M = IIF(D < '2027-01-04', 3.20, 3.40);
        ELSE IF (R = 5 AND MOD(P + N, 2) = 0) THEN
          M = 5.10;
        IF (M IS NOT NULL) THEN
          INSERT INTO PASSAGE (INDIVIDU, JOUR, HEURE, MONTANT)
            VALUES (:P, :D, DATEADD(MOD(:P, 90) MINUTE TO TIME '11:30'), :M);
      END
    END
    D = D + 1;
  END
END^

SET TERM ; ^

/* Purses opened after the year's passages: the insert trigger starts each at
   its opening balance minus what was spent. */
INSERT INTO PORTE_MONNAIE (INDIVIDU, SOLDE_INITIAL)
  SELECT ID, IIF(REGIME = 4, 150, 600) FROM INDIVIDU;

COMMIT;
